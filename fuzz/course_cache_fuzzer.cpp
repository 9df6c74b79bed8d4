// The course cache "course.dat" as read back by the song lookup.
#include <cstddef>
#include <cstdint>

#include "base/warnings.h"
#include "fuzz_support.h"
#include "tables/course_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    freshWorkingFolder();
    InputReader input(data, size);
    writeFile("course.dat", input.rest());
    CourseNameMap courses;
    readCourseCache(courses);
    takeWarnings();
    return 0;
}
