#include <rapidcheck/gtest.h>

#include <base/path_rules.h>

namespace {

using base::nativePath;
using base::PathFlavour;
using base::PathRules;
using namespace std::string_literals;

constexpr PathRules kPosix(PathFlavour::Posix);
constexpr PathRules kWindows(PathFlavour::Windows);
constexpr const PathRules* kBoth[] = {&kPosix, &kWindows};

/// What a failing row shows.
std::string shown(const PathRules& rules, const TvString& path)
{
    return (rules.flavour() == PathFlavour::Posix ? "Posix: " : "Windows: ") + nativePath(path);
}

// What a path is
// ------------------------------------------------------------------------------------

struct KindCase {
    const char* path;
    bool posixAbsolute, windowsAbsolute, driveRelative, posixNetwork, windowsNetwork, url;
};

// clang-format off
constexpr KindCase kKinds[] = {
    // path                    absolute: P, W  drive-rel  network: P, W  url
    {"",                       false, false,   false,     false, false,  false},
    {"plan.dwg",               false, false,   false,     false, false,  false},
    {"plans/a.dwg",            false, false,   false,     false, false,  false},
    {"../a.dwg",               false, false,   false,     false, false,  false},
    {"/plans/a.dwg",           true,  true,    false,     false, false,  false},
    {"\\plans\\a.dwg",         true,  true,    false,     false, false,  false},
    {"C:\\plans\\a.dwg",       true,  true,    false,     false, false,  false},
    {"c:/plans/a.dwg",         true,  true,    false,     false, false,  false},
    {"C:",                     false, false,   true,      false, false,  false},
    {"C:relative",             false, false,   true,      false, false,  false},
    {"C:..\\a",                false, false,   true,      false, false,  false},
    {"1:/a",                   false, false,   false,     false, false,  false},
    {"\\\\host\\share\\a.dwg", true,  true,    false,     true,  true,   false},
    {"\\\\host",               true,  true,    false,     true,  true,   false},
    {"\\\\",                   true,  true,    false,     true,  true,   false},
    {"//host/share/a.dwg",     true,  true,    false,     false, true,   false},
    {"\\/host/share",          true,  true,    false,     true,  true,   false},
    {"/\\host/share",          true,  true,    false,     false, true,   false},
    {"///host/share",          true,  true,    false,     false, true,   false},
    {"\\\\?\\UNC\\host\\s\\a", true,  true,    false,     true,  true,   false},
    {"\\\\?\\C:\\a.dwg",       true,  true,    false,     true,  true,   false},
    {"\\\\.\\pipe\\x",         true,  true,    false,     true,  true,   false},
    {"//./pipe/x",             true,  true,    false,     false, true,   false},
    {"\\??\\C:\\a",            true,  true,    false,     false, true,   false},
    {"\\??",                  true,  true,    false,     false, true,   false},
    {"\\???",                 true,  true,    false,     false, false,  false},
    {"http://host/a.dwg",      false, false,   false,     false, false,  true},
    {"HTTPS:x",                false, false,   false,     false, false,  true},
    {"file:///plans/a.dwg",    false, false,   false,     false, false,  true},
    {"svn+ssh://host/a",       false, false,   false,     false, false,  true},
    {"mailto:a@host",          false, false,   false,     false, false,  true},
    {"file.dwg:stream",        false, false,   false,     false, false,  false},
    {"Plan 1: roof.dwg",       false, false,   false,     false, false,  false},
    {"a/b:c",                  false, false,   false,     false, false,  false},
    {":a",                     false, false,   false,     false, false,  false},
    {"CON",                    false, false,   false,     false, false,  false},
    {"%TEMP%\\a",              false, false,   false,     false, false,  false},
    {"~/a",                    false, false,   false,     false, false,  false},
};
// clang-format on

TEST(PathRules, TellsWhatAPathIs)
{
    for (const KindCase& row : kKinds) {
        const TvString path(row.path);
        EXPECT_EQ(kPosix.isAbsolute(path), row.posixAbsolute) << shown(kPosix, path);
        EXPECT_EQ(kWindows.isAbsolute(path), row.windowsAbsolute) << shown(kWindows, path);
        EXPECT_EQ(PathRules::isDriveRelative(path), row.driveRelative) << row.path;
        EXPECT_EQ(kPosix.isNetwork(path), row.posixNetwork) << shown(kPosix, path);
        EXPECT_EQ(kWindows.isNetwork(path), row.windowsNetwork) << shown(kWindows, path);
        EXPECT_EQ(PathRules::isUrl(path), row.url) << row.path;
    }
}

struct HostCase {
    const char* path;
    const char* posix;
    const char* windows;
};

constexpr HostCase kHosts[] = {
    {"/plans/a.dwg", "", ""},
    {"C:\\plans\\a.dwg", "", ""},
    {"plan.dwg", "", ""},
    {"\\\\host\\share\\a.dwg", "host", "host"},
    {"\\\\203.0.113.5\\s\\x.dwg", "203.0.113.5", "203.0.113.5"},
    {"\\\\host", "host", "host"},
    {"\\\\", "", ""},
    {"//host/share/a.dwg", "", "host"},
    {"\\\\?\\UNC\\host\\share\\a", "host", "host"},
    {"\\\\?\\unc\\host", "host", "host"},
    {"\\\\.\\UNC\\host\\share", "host", "host"},
    {"\\\\?\\UNC", "", ""},
    {"\\\\?", "", ""},
    {"\\\\.", "", ""},
    {"\\\\?\\C:\\a", "", ""},
    {"\\\\.\\pipe\\x", "", ""},
    {"http://host/a", "host", "host"},
    {"http://host", "host", "host"},
    {"http:\\\\host\\a", "host", "host"},
    {"https://user:word@host:8080/a?b#c", "host", "host"},
    {"http://good.example@evil.example/a", "evil.example", "evil.example"},
    {"http://host?x@good.example", "host", "host"},
    {"http://[2001:db8::1]:80/a", "2001:db8::1", "2001:db8::1"},
    {"http://[", "", ""},
    {"file:///plans/a.dwg", "", ""},
    {"file://host/a.dwg", "host", "host"},
    {"mailto:a@host", "", ""},
};

TEST(PathRules, FindsTheHost)
{
    for (const HostCase& row : kHosts) {
        EXPECT_EQ(kPosix.hostOf(TvString(row.path)).utf8(), row.posix) << row.path;
        EXPECT_EQ(kWindows.hostOf(TvString(row.path)).utf8(), row.windows) << row.path;
    }
}

// Parts
// ---------------------------------------------------------------------------------------------

struct PartCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* stem;
    const char* extension;
};

constexpr PartCase kParts[] = {
    {"", "", "", "", ""},
    {"a.dwg", "", "a.dwg", "a", ".dwg"},
    {"a", "", "a", "a", ""},
    {"/a.dwg", "/", "a.dwg", "a", ".dwg"},
    {"/plans/a.DWG", "/plans", "a.DWG", "a", ".DWG"},
    {"plans\\a.dwg", "plans", "a.dwg", "a", ".dwg"},
    {"plans/sub\\a.dwg", "plans/sub", "a.dwg", "a", ".dwg"},
    {"/plans//a.dwg", "/plans", "a.dwg", "a", ".dwg"},
    {"/plans/", "/plans", "", "", ""},
    {"/", "/", "", "", ""},
    {"C:\\a.dwg", "C:\\", "a.dwg", "a", ".dwg"},
    {"C:\\plans\\a.dwg", "C:\\plans", "a.dwg", "a", ".dwg"},
    {"C:a.dwg", "", "C:a.dwg", "C:a", ".dwg"},
    {"C:sub\\a.dwg", "C:sub", "a.dwg", "a", ".dwg"},
    {"\\\\host\\share\\a.dwg", "\\\\host\\share\\", "a.dwg", "a", ".dwg"},
    {"\\\\host\\share\\sub\\a.dwg", "\\\\host\\share\\sub", "a.dwg", "a", ".dwg"},
    {"http://host/sub/a.dwg", "http://host/sub", "a.dwg", "a", ".dwg"},
    {"a.tar.gz", "", "a.tar.gz", "a.tar", ".gz"},
    {".PLAN.dst.lk", "", ".PLAN.dst.lk", ".PLAN.dst", ".lk"},
    {".hidden", "", ".hidden", ".hidden", ""},
    {"..hidden", "", "..hidden", "..hidden", ""},
    {"a.", "", "a.", "a", "."},
    {".", "", ".", ".", ""},
    {"/x/..", "/x", "..", "..", ""},
    {"a.b/c", "a.b", "c", "c", ""},
    {"file.dwg:stream", "", "file.dwg:stream", "file", ".dwg:stream"},
};

TEST(PathRules, TakesAPathApart)
{
    for (const PathRules* rules : kBoth) {
        for (const PartCase& row : kParts) {
            const TvString path(row.path);
            EXPECT_EQ(rules->folderOf(path).utf8(), row.folder) << shown(*rules, path);
            EXPECT_EQ(rules->fileNameOf(path).utf8(), row.name) << shown(*rules, path);
            EXPECT_EQ(rules->stemOf(path).utf8(), row.stem) << shown(*rules, path);
            EXPECT_EQ(rules->extensionOf(path).utf8(), row.extension) << shown(*rules, path);
        }
    }
}

struct JoinCase {
    const char* folder;
    const char* name;
    const char* posix;
    const char* windows;
};

constexpr JoinCase kJoins[] = {
    {"/plans", "a.dwg", "/plans/a.dwg", "/plans\\a.dwg"},
    {"/plans/", "a.dwg", "/plans/a.dwg", "/plans/a.dwg"},
    {"plans\\", "a.dwg", "plans\\a.dwg", "plans\\a.dwg"},
    {"/", "a.dwg", "/a.dwg", "/a.dwg"},
    {"", "a.dwg", "a.dwg", "a.dwg"},
    {"/plans", "", "/plans", "/plans"},
    {"", "", "", ""},
    {"/plans", "..\\a.dwg", "/plans/..\\a.dwg", "/plans\\..\\a.dwg"},
    {"/plans", "/etc/a.dwg", "/etc/a.dwg", "/etc/a.dwg"},
    {"/plans", "\\etc", "\\etc", "\\etc"},
    {"/plans", "C:\\a.dwg", "C:\\a.dwg", "C:\\a.dwg"},
    {"/plans", "C:a.dwg", "C:a.dwg", "C:a.dwg"},
    {"/plans", "\\\\host\\share\\a", "\\\\host\\share\\a", "\\\\host\\share\\a"},
    {"/plans", "http://host/a", "http://host/a", "http://host/a"},
    {"/plans", "file.dwg:stream", "/plans/file.dwg:stream", "/plans\\file.dwg:stream"},
    {"C:", "a.dwg", "C:a.dwg", "C:a.dwg"},
    {"C:\\", "a.dwg", "C:\\a.dwg", "C:\\a.dwg"},
    {"\\\\host\\share", "a", "\\\\host\\share/a", "\\\\host\\share\\a"},
};

TEST(PathRules, JoinsFolderAndName)
{
    for (const JoinCase& row : kJoins) {
        const TvString folder(row.folder), name(row.name);
        const std::string which = row.folder + " + "s + row.name;
        EXPECT_EQ(kPosix.join(folder, name).utf8(), row.posix) << which;
        EXPECT_EQ(kWindows.join(folder, name).utf8(), row.windows) << which;
    }
}

// One spelling
// --------------------------------------------------------------------------------------

struct NormalCase {
    const char* path;
    const char* posix;
    const char* windows;
};

constexpr NormalCase kNormal[] = {
    {"", "", ""},
    {".", "", ""},
    {"./", "", ""},
    {"a/..", "", ""},
    {"a.dwg", "a.dwg", "a.dwg"},
    {"plans\\sub/a.dwg", "plans/sub/a.dwg", "plans\\sub\\a.dwg"},
    {"plans//sub\\\\a.dwg/", "plans/sub/a.dwg", "plans\\sub\\a.dwg"},
    {"./plans/./a.dwg", "plans/a.dwg", "plans\\a.dwg"},
    {"plans/sub/../a.dwg", "plans/a.dwg", "plans\\a.dwg"},
    {"../a.dwg", "../a.dwg", "..\\a.dwg"},
    {"..\\../a.dwg", "../../a.dwg", "..\\..\\a.dwg"},
    {"a/../../b", "../b", "..\\b"},
    {"../../../../etc/shadow", "../../../../etc/shadow", "..\\..\\..\\..\\etc\\shadow"},
    {"/", "/", "\\"},
    {"/..", "/", "\\"},
    {"/../../etc/shadow", "/etc/shadow", "\\etc\\shadow"},
    {"/plans/./../a//b/", "/a/b", "\\a\\b"},
    {"\\plans\\a.dwg", "/plans/a.dwg", "\\plans\\a.dwg"},
    {"C:\\plans\\..\\..\\a.dwg", "C:/a.dwg", "C:\\a.dwg"},
    {"c:/plans/", "c:/plans", "c:\\plans"},
    {"C:\\", "C:/", "C:\\"},
    {"C:", "C:", "C:"},
    {"C:..\\a", "C:../a", "C:..\\a"},
    {"C:b\\..\\a", "C:a", "C:a"},
    {"...", "...", "..."},
    {"a/... /b", "a/... /b", "a\\... \\b"},
    {"a /b.", "a /b.", "a \\b."},
    {"file.dwg:stream", "file.dwg:stream", "file.dwg:stream"},
    {"%TEMP%/~/$HOME", "%TEMP%/~/$HOME", "%TEMP%\\~\\$HOME"},
    // What is on the network, or no path, stays as it was given.
    {"\\\\host\\share\\..\\a/", "\\\\host\\share\\..\\a/", "\\\\host\\share\\..\\a/"},
    {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
    {"http://host/a/../b", "http://host/a/../b", "http://host/a/../b"},
    {"//host/share/../a", "/host/a", "//host/share/../a"},
    // A name must not turn into a drive, a scheme or a device by what goes before it.
    {"./C:/a", "./C:/a", ".\\C:\\a"},
    {"x/../C:a", "./C:a", ".\\C:a"},
    {"x/../http://host", "./http:/host", ".\\http:\\host"},
    {"/x/../C:/a", "/C:/a", "\\C:\\a"},
    {"\\x\\..\\??\\a",
     "/?"
     "?/a",
     "\\.\\??\\a"},
};

TEST(PathRules, NormalisesToOneSpelling)
{
    for (const NormalCase& row : kNormal) {
        const TvString path(row.path);
        EXPECT_EQ(kPosix.normalise(path).utf8(), row.posix) << shown(kPosix, path);
        EXPECT_EQ(kWindows.normalise(path).utf8(), row.windows) << shown(kWindows, path);
    }
}

TEST(PathRules, NormalisesPathsOf32ThousandUnits)
{
    std::u16string deep = u"/a", climbing = u"/a";
    for (int i = 0; i < 16'000; ++i)
        deep += u"/b", climbing += u"/..";

    EXPECT_EQ(kPosix.normalise(deep), TvString(deep));
    EXPECT_EQ(kPosix.normalise(climbing).utf8(), "/");
}

struct RelativeCase {
    const char* path;
    const char* base;
    const char* posix;
    const char* windows;
};

constexpr RelativeCase kRelative[] = {
    {"/p/plans/a.dwg", "/p", "plans/a.dwg", "plans\\a.dwg"},
    {"/p/a.dwg", "/p/sets/new", "../../a.dwg", "..\\..\\a.dwg"},
    {"/p/sub/../a.dwg", "/p/./", "a.dwg", "a.dwg"},
    {"/p", "/p", "", ""},
    {"/a", "/", "a", "a"},
    {"/", "/a/b", "../..", "..\\.."},
    {"C:\\p\\a.dwg", "c:/p", "a.dwg", "a.dwg"},
    {"C:\\p\\a.dwg", "D:\\p", "", ""},
    {"C:\\p\\a.dwg", "/p", "", ""},
    {"/Plans/a.dwg", "/plans", "../Plans/a.dwg", "a.dwg"}, // one folder only where case is none
    {"a.dwg", "/p", "", ""},
    {"/p/a.dwg", "p", "", ""},
    {"C:a", "C:", "", ""},
    {"http://host/p/a", "http://host/p", "", ""},
    {"\\\\?\\C:\\p\\a", "\\\\?\\C:\\p", "", ""},
    {"\\\\host\\share\\p\\a", "\\\\HOST\\Share\\q", "../p/a", "..\\p\\a"},
    {"\\\\host\\share\\a", "\\\\host\\share", "a", "a"},
    {"\\\\host\\share\\a", "\\\\host\\other", "", ""},
    {"\\\\host/share\\a", "\\\\host\\share/b", "../a", "..\\a"},
    {"\\\\host\\share\\a", "\\\\hos\\tshare", "", ""},
    {"\\\\hosts\\a", "\\\\host", "", ""},
    {"\\\\host\\share\\a", "\\\\tsoh\\share", "", ""},
    {"\\\\host\\..\\a", "\\\\tsoh\\..\\b", "", ""},
    {"/p/C:x", "/p", "./C:x", ".\\C:x"},
    {"/p/http:", "/p", "./http:", ".\\http:"},
};

TEST(PathRules, TellsThePathFromAFolder)
{
    for (const RelativeCase& row : kRelative) {
        const TvString path(row.path), base(row.base);
        const std::string which = row.path + " from "s + row.base;
        EXPECT_EQ(kPosix.relativeTo(path, base).utf8(), row.posix) << which;
        EXPECT_EQ(kWindows.relativeTo(path, base).utf8(), row.windows) << which;
    }
}

struct SameCase {
    std::u16string left, right;
    bool same;
};

const SameCase kSame[] = {
    {u"/plans/a.dwg", u"/plans/a.dwg", true},
    {u"/plans/a.dwg", u"\\PLANS\\.\\A.DWG", true},
    {u"/plans/x/../a.dwg", u"/plans/a.dwg", true},
    {u"c:\\a", u"C:/A", true},
    {u"/plans/a.dwg", u"/plans/b.dwg", false},
    {u"/plans/a", u"plans/a", false},
    {u"/\u00C4", u"/\u00E4", true},
    {u"/\u00E9", u"/e\u0301", false}, // composed and decomposed are two names
    {u"/a.dwg", u"/a.dwg.", false},
    {u"/a.dwg", u"/a.dwg ", false},
    {u"\\\\Host\\share\\a", u"\\\\host\\SHARE\\A", true},
    {u"\\\\host\\share\\a", u"\\\\host\\share\\b", false},
    {u"", u"", true},
    {u"", u".", true},
};

TEST(PathRules, ComparesWithoutRegardToCase)
{
    for (const PathRules* rules : kBoth) {
        for (const SameCase& row : kSame) {
            const std::string which = shown(*rules, row.left) + " = " + nativePath(row.right);
            EXPECT_EQ(rules->isSame(row.left, row.right), row.same) << which;
            EXPECT_EQ(rules->keyOf(row.left) == rules->keyOf(row.right), row.same) << which;
        }
    }
}

// New names
// -----------------------------------------------------------------------------------------

TEST(PathRules, AcceptsNamesThatOpenEverywhere)
{
    const std::u16string good[] = {u"a",         u"A-101 Grundriss.dwg",
                                   u".hidden",   u"a.b.c",
                                   u"CONE.dwg",  u"com",
                                   u"COM10",     u"\u6F22\u5B57",
                                   u"-o",        u"$(id).dwg",
                                   u"a;b",       u"~",
                                   u"%TEMP%",    u"nul_",
                                   u" a",        u"a\u0301\u00E9",
                                   u"`x`",       u"CON-1",
                                   u"\U0001F600"};
    for (const std::u16string& name : good)
        EXPECT_TRUE(PathRules::isValidNewName(name)) << nativePath(name);
}

TEST(PathRules, RefusesNamesThatDoNotOpenEverywhere)
{
    const std::u16string bad[] = {
        u"",         u".",        u"..",           u"a.",       u"a ",      u"a. .",      u"a/b",
        u"a\\b",     u"C:a",      u"a:stream",     u"a*",       u"a?",      u"a\"b",      u"a<b",
        u"a>b",      u"a|b",      u"a\nb",         u"\x1B]0;x", u"a\x7F",   u"a\x0085",   u"\0"s,
        u"a\0b"s,    u"CON",      u"con",          u"NUL.dwg",  u"nul.a.b", u"AUX .txt",  u"PRN",
        u"COM1",     u"lpt9.dwg", u"COM\u00B9",    u"LPT0",     u"CONIN$",  u"conout$.x", u"CLOCK$",
        u"a\xD800"s, u"\xDC80"s,  u"\xDC00\xD800"s};
    for (const std::u16string& name : bad)
        EXPECT_FALSE(PathRules::isValidNewName(name)) << testing::PrintToString(name);
}

// Laws
// ----------------------------------------------------------------------------------------------

/// Paths put together from pieces that mean something.
rc::Gen<std::u16string> arbitraryPath()
{
    static const std::vector<std::u16string> kPieces = {
        u"/",     u"\\",   u"//", u"\\\\", u".",       u"..",  u"a", u"A",      u"b.dwg",  u"C:",
        u"http:", u"host", u"?",  u"??",   u"\\\\?\\", u"UNC", u" ", u"\xDC80", u"\u00E9", u":"};
    return rc::gen::map(
        rc::gen::container<std::vector<std::u16string>>(rc::gen::elementOf(kPieces)),
        [](const std::vector<std::u16string>& pieces) {
            std::u16string path;
            for (const std::u16string& piece : pieces)
                path += piece;
            return path;
        });
}

/// An absolute path that is on no network: below "/" or a drive.
rc::Gen<std::u16string> arbitraryLocalPath()
{
    return rc::gen::map(
        rc::gen::pair(rc::gen::element<std::u16string>(u"/x/", u"C:\\", u"c:/x/"), arbitraryPath()),
        [](const auto& parts) { return parts.first + parts.second; });
}

RC_GTEST_PROP(PathRulesLaw, NormalisingTwiceChangesNothing, ())
{
    const std::u16string path = *arbitraryPath();
    for (const PathRules* rules : kBoth) {
        const TvString once = rules->normalise(path);
        RC_ASSERT(rules->normalise(once) == once);
    }
}

RC_GTEST_PROP(PathRulesLaw, NormalisingKeepsWhatKindOfPathItIs, ())
{
    const std::u16string path = *arbitraryPath();
    for (const PathRules* rules : kBoth) {
        const TvString normal = rules->normalise(path);
        RC_ASSERT(rules->isAbsolute(normal) == rules->isAbsolute(path));
        RC_ASSERT(rules->isNetwork(normal) == rules->isNetwork(path));
        RC_ASSERT(PathRules::isUrl(normal) == PathRules::isUrl(path));
        RC_ASSERT(PathRules::isDriveRelative(normal) == PathRules::isDriveRelative(path));
        RC_ASSERT(rules->hostOf(normal) == rules->hostOf(path));
    }
}

RC_GTEST_PROP(PathRulesLaw, ARelativePathLeadsBack, ())
{
    const std::u16string path = *arbitraryLocalPath(), folder = *arbitraryLocalPath();
    for (const PathRules* rules : kBoth) {
        const TvString relative = rules->relativeTo(path, folder);
        if (relative.isEmpty())
            continue; // two drives, or the folder itself
        const TvString back = rules->normalise(rules->join(folder, relative));
        RC_ASSERT(rules->isSame(back, path));
        if (rules->flavour() == PathFlavour::Posix && path[0] == u'/')
            RC_ASSERT(back == rules->normalise(path)); // to the letter, where letters have case
    }
}

RC_GTEST_PROP(PathRulesLaw, FolderAndNameMakeThePathAgain, ())
{
    const std::u16string path = *arbitraryLocalPath();
    for (const PathRules* rules : kBoth) {
        const TvString joined = rules->join(rules->folderOf(path), rules->fileNameOf(path));
        // A name that reads as a path of its own is the one exception.
        const TvString name = rules->fileNameOf(path);
        if (!PathRules::isUrl(name) && !PathRules::isDriveRelative(name))
            RC_ASSERT(rules->isSame(joined, path));
    }
}

RC_GTEST_PROP(PathRulesLaw, NewNamesAreOneNameOnEverySystem, ())
{
    const auto pieces = *rc::gen::container<std::vector<std::u16string>>(
        rc::gen::element<std::u16string>(u".", u" ", u"a", u"B", u"CON", u"-", u"\u00E9", u"UNC"));
    std::u16string name = u"x";
    for (const std::u16string& piece : pieces)
        name += piece;
    if (!PathRules::isValidNewName(name))
        return; // ends in a dot or blank
    for (const PathRules* rules : kBoth) {
        RC_ASSERT(rules->fileNameOf(name) == TvString(name));
        RC_ASSERT(rules->normalise(name) == TvString(name));
        RC_ASSERT(rules->join(u"/x", name).view().substr(3) == name);
    }
}

} // namespace
