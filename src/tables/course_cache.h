#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// One course of a difficulty table.
struct CourseEntry {
    std::string hashes;  // member chart MD5s, concatenated in play order as the table spells them
    std::string name;    // UTF-8
};

// Concatenated member MD5s -> course name.
using CourseNameMap = std::unordered_map<std::string, std::string>;

// Writes "course.dat" in the working folder through a temporary file and a rename. Failures
// are logged and added as warnings; an existing cache changes only on success.
void writeCourseCache(const std::vector<CourseEntry>& courses);

// Replaces `courses` with the content of "course.dat". A missing or empty file leaves it as it
// was silently; a corrupt one leaves it as it was with a warning.
void readCourseCache(CourseNameMap& courses);
