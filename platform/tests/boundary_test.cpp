// Only the platform layer speaks to the operating system: the libraries and
// plug-ins above it include no system headers and make no system calls of
// their own (the C library's locale and time-zone services included), so a
// port of them needs to touch only platform/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CRuntime.h"
#include "platform/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Headers of the system (matched by their start after '<').
constexpr std::string_view kHeaders[] = {
    "sys/",   "unistd.h", "dirent.h", "fcntl.h",  "pthread.h", "dlfcn.h",   "poll.h",    "netinet/", "arpa/",
    "netdb.h", "signal.h", "pwd.h",    "spawn.h",  "SDL",       "windows.h", "strings.h", "locale.h", "langinfo.h",
};
// Calls only the system offers, as whole names followed by '('.  Reading the
// program's own switches with std::getenv is standard C++ and allowed.
constexpr std::string_view kCalls[] = {
    "getcwd",    "opendir",    "readdir",     "closedir",   "lstat",      "fstat",      "unlink",   "rmdir",
    "mkdir",     "dlopen",     "fork",        "getaddrinfo", "gethostbyname", "chmod",  "fchmod",   "getpid",
    "geteuid",   "getuid",     "popen",       "localtime",  "localtime_r", "gmtime",    "gmtime_r", "mktime",
    "tzset",     "newlocale",  "uselocale",   "freelocale", "setlocale",  "strtod_l",   "strcasecmp", "strncasecmp",
    "nl_langinfo",
};
// Names that begin a family of such calls (execvp, posix_spawnp, ...).
constexpr std::string_view kCallPrefixes[] = {"execv", "posix_spawn"};
// Socket calls, matched in their global form (::bind) so that std::bind or a
// member named accept stays out.
constexpr std::string_view kGlobalCalls[] = {"socket", "bind", "listen", "accept", "connect", "kill"};
// Paths of the system's own files.
constexpr std::string_view kPaths[] = {"\"/sys/", "\"/proc/", "\"/dev/"};

// The cast is needed because std::isalnum is undefined for negative values, and a char above 0x7F
// in a source line may be negative.
bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Blanks are allowed on both sides of "include", so "#  include <sys/stat.h>" counts, while a
// quoted include fails the '<' test and stays out. The header list is compared as prefixes: "sys/"
// covers each header below that folder, and "SDL" covers each header whose name begins so.
bool IsSystemInclude(std::string_view code) {
    size_t i = code.find('#');
    if (i == std::string_view::npos) return false;
    auto skipBlanks = [&] {
        while (i < code.size() && (code[i] == ' ' || code[i] == '\t')) ++i;
    };
    ++i;
    skipBlanks();
    // The index can't pass code.size() here: one step beyond a found '#' reaches at most the end,
    // and skipBlanks stops there. substr throws only for a start beyond the end, so a lone '#'
    // gives an empty piece and returns false.
    if (code.substr(i, 7) != "include") return false;
    i += 7;
    skipBlanks();
    if (i >= code.size() || code[i] != '<') return false;
    const std::string_view name = code.substr(i + 1);
    return std::any_of(std::begin(kHeaders), std::end(kHeaders),
                       [&](std::string_view h) { return name.substr(0, h.size()) == h; });
}

// Cuts the line into whole words and looks only at those followed by '('. In
// "my_mkdir_helper(path)" the word is the entire name, so the "mkdir" inside doesn't match; in
// "\"localtime_r\";" a quote follows the name, so that isn't a call either.
bool CallsTheSystem(std::string_view code) {
    for (size_t i = 0; i < code.size();) {
        if (!IsWordByte(code[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < code.size() && IsWordByte(code[i])) ++i;
        const std::string_view word = code.substr(start, i - start);
        // A second index looks past blanks, which lets "::socket (AF_INET" match. The main index
        // already stands behind the word, so the continue below can't loop on the same word.
        size_t next = i;
        while (next < code.size() && (code[next] == ' ' || code[next] == '\t')) ++next;
        if (next >= code.size() || code[next] != '(') continue;
        // These names count whatever stands before them, so "::strcasecmp(" is found as well as a
        // bare "strcasecmp(".
        if (std::find(std::begin(kCalls), std::end(kCalls), word) != std::end(kCalls)) return true;
        if (std::any_of(std::begin(kCallPrefixes), std::end(kCallPrefixes),
                        [&](std::string_view p) { return word.substr(0, p.size()) == p; }))
            return true;
        // True for "::" that has no qualifier before it. In "= ::socket (" the character before
        // the colons is a blank, so it is global; in "Connection::socket(" it is 'n', so it isn't.
        // The start == 2 test comes first because a line that begins with "::" has no character at
        // start - 3.
        const bool global = start >= 2 && code.substr(start - 2, 2) == "::" &&
                            (start == 2 || (!IsWordByte(code[start - 3]) && code[start - 3] != ':'));
        if (global && std::find(std::begin(kGlobalCalls), std::end(kGlobalCalls), word) != std::end(kGlobalCalls))
            return true;
    }
    return false;
}

// The path patterns include the opening quote, so only a string literal that begins with such a
// path matches, as in "\"/proc/self/status\"".
bool Forbidden(std::string_view code) {
    if (IsSystemInclude(code) || CallsTheSystem(code)) return true;
    return std::any_of(std::begin(kPaths), std::end(kPaths),
                       [&](std::string_view p) { return code.find(p) != std::string_view::npos; });
}

// "file:line: text" for every forbidden line of the sources under the
// folders (tests left out), and "missing folder" for a folder not there.
std::vector<std::string> Scan(const fs::path& root, const std::vector<std::string>& dirs) {
    // Findings follow the order of dirs, and within one file the order of its lines. A missing
    // folder is a finding too, so a renamed or mistyped folder can't pass as one without forbidden
    // lines.
    std::vector<std::string> found;
    for (const std::string& dir : dirs) {
        const fs::path base = root / dir;
        std::error_code ec;
        if (!fs::is_directory(base, ec)) {
            found.push_back(dir + ": missing folder");
            continue;
        }
        // The error_code overloads keep the walk from throwing. An error ends the loop through
        // !ec, and the check after the loop turns it into a finding, so a walk cut short still
        // fails the test.
        for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const fs::path& p = it->path();
            if (p.generic_string().find("/tests/") != std::string::npos) continue;
            if (p.extension() != ".cpp" && p.extension() != ".h" && p.extension() != ".c") continue;
            std::ifstream in(p);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                // Text from the first "//" on is not examined, so a comment may name a forbidden
                // call. Without a comment, find returns npos and substr keeps the entire line. The
                // finding still shows the line in full.
                const size_t comment = line.find("//");
                const std::string_view code = std::string_view(line).substr(0, comment);
                if (Forbidden(code))
                    found.push_back(fs::relative(p, root).generic_string() + ":" + std::to_string(n) + ": " + line);
            }
        }
        if (ec) found.push_back(dir + ": " + ec.message());
    }
    return found;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::ostringstream all;
    for (const std::string& l : lines) all << l << "\n";
    return all.str();
}

TEST(PlatformBoundary, NoSystemCallsOutsideThePlatformLayer) {
    // The ".." steps must be resolved here. Were the data folder's path to run through a tests
    // folder, that part would otherwise stay in every path below root, and Scan would skip them
    // all because of its "/tests/" filter.
    const fs::path root = fs::weakly_canonical(fs::path(VY_TEST_DATA_DIR) / ".." / ".." / "..");
    // Stops at once when root is not the top of the source tree, instead of listing each folder as
    // missing.
    ASSERT_TRUE(fs::exists(root / "platform" / "include" / "platform" / "FileSystem.h")) << root;
    const std::vector<std::string> found =
        Scan(root, {"Engine/src", "Engine/include", "Chatsieve", "Zezaded/src", "Zezaded/include", "Represent",
                    "scriptrun/src", "scriptrun/include", "Core/src", "Core/include", "Vy3Client/src"});
    EXPECT_TRUE(found.empty()) << Lines(found);
}

// Checks the scanner itself, since the test above would also pass if Scan never found anything.
TEST(PlatformBoundary, TheScanFindsWhatIsPlantedAndAMissingFolder) {
    plat::ScratchFolder scratch("boundary");
    ASSERT_TRUE(scratch.IsValid());
    const fs::path root = scratch.Path();
    fs::create_directories(root / "lib" / "src" / "deep");
    fs::create_directories(root / "lib" / "tests");
    const std::string planted[] = {
        "    localtime_r(&t, &tm);",
        "#include <strings.h>",
        "#  include <sys/stat.h>",
        "  if (::strcasecmp(a, b) == 0) return 1;",
        "static locale_t c = newlocale(LC_ALL_MASK, \"C\", nullptr);",
        "int fd = ::socket (AF_INET, SOCK_STREAM, 0);",
        "execvp(argv[0], argv);",
        "std::ifstream in(\"/proc/self/status\");",
    };
    const std::string clean[] = {
        "    plat::LocalTime(t, &tm);  // localtime_r(&t, &tm) no longer",
        "auto f = std::bind(&X::accept, this);",
        "int socket = Connection::socket(x);",
        "my_mkdir_helper(path);",
        "#include \"platform/strings.h\"",
        "const char* name = \"localtime_r\";",
    };
    // The planted lines go first, so planted[i] stands on line i + 1, which the loop below relies
    // on. The temporary stream is closed at the end of the statement, so the text is on disk
    // before Scan reads it.
    std::ofstream(root / "lib" / "src" / "deep" / "a.cpp") << [&] {
        std::string text;
        for (const std::string& l : planted) text += l + "\n";
        for (const std::string& l : clean) text += l + "\n";
        return text;
    }();
    // This file and the next hold a forbidden call but must not be reported: one lies under tests,
    // the other has an extension that is not scanned.
    std::ofstream(root / "lib" / "tests" / "a_test.cpp") << planted[0] << "\n";
    std::ofstream(root / "lib" / "src" / "notes.txt") << planted[0] << "\n";
    const std::vector<std::string> found = Scan(root, {"lib", "gone"});
    // Eight planted lines and the missing folder make nine; any hit among the harmless lines would
    // raise the count.
    ASSERT_EQ(found.size(), std::size(planted) + 1) << Lines(found);
    for (size_t i = 0; i < std::size(planted); ++i)
        EXPECT_EQ(found[i], "lib/src/deep/a.cpp:" + std::to_string(i + 1) + ": " + planted[i]);
    EXPECT_EQ(found.back(), "gone: missing folder");
}

TEST(CRuntime, LocalTimeCaseFoldingAndNumbersInTheCLocale) {
    std::tm tm{};
    // This moment is 1 January 1971, 00:00 UTC. West of UTC the local date is still in 1970, so
    // both years are accepted whatever zone the machine uses.
    ASSERT_TRUE(plat::LocalTime(86400 * 365, &tm));
    EXPECT_GE(tm.tm_year, 70);
    EXPECT_LE(tm.tm_year, 71);
    // The local time of a moment read back as UTC is that moment's UTC time.
    std::tm utc{};
    // 1700000000 is Tuesday, 14 November 2023, 22:13:20 UTC. tm counts years from 1900, months
    // from 0 and weekdays from Sunday, hence 123, 10 and 2.
    ASSERT_TRUE(plat::LocalTime(1700000000, &tm));
    ASSERT_TRUE(plat::LocalToUtc(tm, &utc));
    EXPECT_EQ(utc.tm_year, 123);
    EXPECT_EQ(utc.tm_mon, 10);
    EXPECT_EQ(utc.tm_mday, 14);
    EXPECT_EQ(utc.tm_hour, 22);
    EXPECT_EQ(utc.tm_min, 13);
    EXPECT_EQ(utc.tm_wday, 2);

    struct Case {
        const char *a, *b;
        int sign;
    };
    // Only ASCII letters fold. "\xC0\x61" equals "\xC0\x41" because 'a' and 'A' fold, but 0xC0 and
    // 0xE0, a case pair in Latin-1, stay different. "Z" sorts after "a", although its raw byte
    // 0x5A is smaller than 0x61.
    const Case cases[] = {{"Map", "mAP", 0},         {"abc", "abd", -1}, {"b", "A", 1},
                          {"ab", "abc", -1},         {"", "", 0},        {"\xC0\x61", "\xC0\x41", 0},
                          {"\xC0", "\xE0", -1},      {"Z", "a", 1}};
    for (const Case& c : cases) {
        const int r = plat::CompareNoCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, as only its sign is expected to hold.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    // The first three letters agree apart from case; the fourth pair, 'P' and 'X', decides once
    // the limit is 4.
    EXPECT_EQ(plat::CompareNoCaseN("NumPad", "numX", 3), 0);
    EXPECT_LT(plat::CompareNoCaseN("NumPad", "numX", 4), 0);

    char* end = nullptr;
    // Leading blanks are skipped and the exponent is taken in, -12.5 times 10; end is left at the
    // first character that isn't part of the number. Below, a comma ends the number, even where a
    // locale would use it as the decimal sign.
    EXPECT_DOUBLE_EQ(plat::ParseDoubleC("  -12.5e1x", &end), -125.0);
    EXPECT_STREQ(end, "x");
    EXPECT_DOUBLE_EQ(plat::ParseDoubleC("3,5"), 3.0);
}

}  // namespace
