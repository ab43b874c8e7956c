// The digest of a card set folder that a demo keeps: it changes with any
// byte, name or file of the set, and stays the same for the same files.

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/CardSetDigest.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class CardSetDigestTest : public TestSupport::TempDirTest {
protected:
    // A set of three pictures, one larger than a read's piece.
    void MakeSet() {
        fs::create_directories("set");
        Write("set/01.png", "first");
        Write("set/02.png", std::string(200000, 'x') + "end");
        Write("set/set.xml", "<cardset name=\"Sea\"/>");
    }
};

TEST_F(CardSetDigestTest, AnyChangeOfTheFilesChangesIt) {
    MakeSet();
    const auto before = KernelLibrary::DigestCardSetFolder("set");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->files, 3u);
    EXPECT_EQ(before->bytes, 5u + 200003u + 21u);
    EXPECT_EQ(KernelLibrary::DigestCardSetFolder("set/"), before);  // read again: the same

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a byte past the first piece",
         [] { Write("set/02.png", std::string(200000, 'x') + "End"); }},
        {"a name", [] { fs::rename("set/01.png", "set/00.png"); }},
        {"a file more", [] { Write("set/03.png", ""); }},
        {"a file less", [] { fs::remove("set/set.xml"); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        fs::remove_all("set");
        MakeSet();
        c.change();
        const auto after = KernelLibrary::DigestCardSetFolder("set");
        ASSERT_TRUE(after);
        EXPECT_NE(after->hash, before->hash);
        EXPECT_NE(after->Text(), before->Text());
    }
}

// Only regular files count: a link, a folder or a FIFO in the set neither
// changes the digest nor stops it.
TEST_F(CardSetDigestTest, OnlyRegularFilesCountAndAMissingFolderHasNone) {
    MakeSet();
    const auto plain = KernelLibrary::DigestCardSetFolder("set");
    ASSERT_TRUE(plain);
    fs::create_symlink(fs::absolute("set/01.png"), "set/link.png");
    fs::create_directory("set/inner");
    ASSERT_EQ(mkfifo("set/fifo.png", 0600), 0);
    EXPECT_EQ(KernelLibrary::DigestCardSetFolder("set"), plain);

    EXPECT_FALSE(KernelLibrary::DigestCardSetFolder("missing"));
    EXPECT_FALSE(KernelLibrary::DigestCardSetFolder("set/01.png"));  // no folder
    fs::create_symlink(fs::absolute("set"), "linked");
    EXPECT_FALSE(KernelLibrary::DigestCardSetFolder("linked"));  // not followed
}

}  // namespace
