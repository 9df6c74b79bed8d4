#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

// Why a step failed: its status (an errno value in the generic category, as FetchStatus holds)
// and a readable text that says what failed, for the log or for the operation's message.
struct Failure {
    std::error_code status;
    std::string detail;
};

// The outcome of a step that can fail: its value, or the failure that kept it from one. Expected
// failures travel in this value; exceptions are kept for the operations' stopping errors.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_outcome(std::in_place_index<0>, std::move(value)) {}
    Expected(Failure failure) : m_outcome(std::in_place_index<1>, std::move(failure)) {}

    bool hasValue() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Only when hasValue().
    T& value() & { return std::get<0>(m_outcome); }
    const T& value() const& { return std::get<0>(m_outcome); }
    T&& value() && { return std::get<0>(std::move(m_outcome)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !hasValue().
    const Failure& failure() const { return std::get<1>(m_outcome); }

private:
    std::variant<T, Failure> m_outcome;
};

// A step that gives nothing back but may fail.
template <>
class [[nodiscard]] Expected<void> {
public:
    Expected() = default;
    Expected(Failure failure) : m_failure(std::move(failure)), m_failed(true) {}

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }
    const Failure& failure() const { return m_failure; }

private:
    Failure m_failure;
    bool m_failed = false;
};
