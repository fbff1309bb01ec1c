// The floors of the program: a folder includes headers of its own floor and
// of the floors below it, never of one above, and above the graphics library
// nothing includes SDL or the picture codecs directly. This reads the
// includes of every source file of the program's folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace
{

// Lowest first; folders of one floor may include each other. The front-end
// screens put the game screen among themselves, so they stand above it.
struct Floor
{
    const char* folder;
    int level;
};
const Floor kFloors[] = {
    {"platform", 0}, {"resources", 0}, {"gd205", 1}, {"support", 2}, {"app", 3},  {"ui", 3},
    {"sound", 3},    {"records", 4},   {"game", 5},  {"screens", 6},
};
// The entry point puts the screens together: it stands above every floor.
const char kEntryPoint[] = "app/main.cpp";
const int kTop = 7;
// Headers of the libraries that only the floors at or below gd205 use.
const char* const kLowLibraries[] = {"SDL", "gif_lib", "turbojpeg", "jpeglib"};

int LevelOf(const std::string& folder)
{
    for (const Floor& floor : kFloors)
        if (folder == floor.folder)
            return floor.level;
    return -1;
}

// What is wrong with one include line of a file at level `level` in folder
// `folder`: empty when nothing.
std::string JudgeInclude(const std::string& folder, int level, const std::string& line)
{
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    if (line.find("include") == std::string::npos)
        return "";
    std::smatch m;
    if (std::regex_search(line, m, quoted))
    {
        std::string path = m[1];
        if (path.find("..") != std::string::npos)
            return "reaches out of its folder: " + path;
        size_t slash = path.find('/');
        if (slash == std::string::npos)
            return "";  // beside the file itself
        std::string target = path.substr(0, slash);
        if (target == folder)
            return "";
        int targetLevel = LevelOf(target);
        if (targetLevel < 0)
            return "includes from outside the program's floors: " + path;
        if (targetLevel > level)
            return "includes from a floor above: " + path;
        return "";
    }
    if (std::regex_search(line, m, angled) && level > LevelOf("gd205"))
    {
        std::string path = m[1];
        for (const char* library : kLowLibraries)
            if (path.rfind(library, 0) == 0)
                return "includes a library only the graphics floor uses: " + path;
    }
    return "";
}

TEST(Floors, AnIncludeIsJudgedByTheFloorsOfBothFolders)
{
    const struct
    {
        const char* folder;
        const char* line;
        bool wrong;
    } cases[] = {
        {"game", "#include \"records/DailyRecords.h\"", false},
        {"screens", "#include \"game/GameScreen.h\"", false},
        {"game", "#include \"screens/HighScoreRecords.h\"", true},  // above
        {"app", "#include \"ui/Widget.h\"", false},              // the same floor
        {"game", "#include \"game/GameRules.h\"", false},
        {"records", "#include \"game/DailyChallenge.h\"", true},  // above
        {"records", "#include \"screens/HighScoreScreen.h\"", true},
        {"support", "#  include \"app/Screen.h\"", true},
        {"platform", "#include \"gd205/gd205.h\"", true},
        {"ui", "#include \"records/HighScoreRecords.h\"", true},
        {"screens", "#include \"tests/harness/Harness.h\"", true},  // not a floor
        {"screens", "#include \"../game/GameScreen.h\"", true},
        {"screens", "#include \"FrontEnd.h\"", false},
        {"gd205", "#include <SDL2/SDL.h>", false},
        {"sound", "#include <SDL2/SDL.h>", true},
        {"support", "#include <gif_lib.h>", true},
        {"game", "#include <vector>", false},
        {"game", "// #include \"screens/x.h\" is only a comment", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!JudgeInclude(c.folder, LevelOf(c.folder), c.line).empty(), c.wrong) << c.folder << ": " << c.line;
}

TEST(Floors, NoFolderIncludesFromAFloorAboveIt)
{
    namespace fs = std::filesystem;
    const fs::path root = ORBISK_SOURCE_DIR;
    std::vector<std::string> faults;
    for (const Floor& floor : kFloors)
    {
        const fs::path folder = root / floor.folder;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
        {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
                continue;
            std::string name = fs::relative(path, root).generic_string();
            int level = name == kEntryPoint ? kTop : floor.level;
            std::ifstream in(path);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
            {
                std::string fault = JudgeInclude(floor.folder, level, line);
                if (!fault.empty())
                    faults.push_back(name + ":" + std::to_string(number) + ": " + fault);
            }
        }
    }
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(Floors, EveryFloorFolderHoldsSources)
{
    // A moved tree would otherwise pass the check above by reading nothing.
    namespace fs = std::filesystem;
    for (const Floor& floor : kFloors)
    {
        if (std::string(floor.folder) == "resources")
            continue;  // art and the resource script, no sources
        int sources = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORBISK_SOURCE_DIR) / floor.folder))
            sources += entry.path().extension() == ".cpp";
        EXPECT_GT(sources, 0) << floor.folder;
    }
}

}  // namespace
