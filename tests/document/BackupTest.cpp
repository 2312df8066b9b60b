// The backup archive: its round trip, the bare-document import, the size limit and the five
// errors, each of which leaves nothing half-read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DocumentTestSupport.h"
#include "document/DashboardBackupCodec.h"
#include "document/DashboardBackupError.h"
#include "document/DashboardBackupFile.h"
#include "document/DashboardDocumentValidationError.h"
#include "platform/foundation/FileSystem.h"
#include "support/FifoGuard.h"
#include "support/TemporaryFolder.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using foundation::Data;
using foundation::Json;
using BackupCase = DashboardBackupError::Case;

// Gives nullopt when the bytes decode, so a table can hold successes and failures in one column.
// An exception of another type is not caught here and fails the calling test.
std::optional<BackupCase> backupFailure(const Data& bytes) {
    try {
        DashboardBackupCodec::decode(bytes);
        return std::nullopt;
    } catch (const DashboardBackupError& e) {
        return e.errorCase();
    }
}

DashboardDocument documentWithPayloads() {
    DashboardDocument d = validDocument();
    d.blocks[1].expandedPresentation.configuration.data = Data::fromString(R"({"columns":4})");
    d.blocks[1].compactPresentation.configuration.data = Data::fromString(R"({"title":"a/b \"c\"","n":"\u00e9"})");
    d.applications[0].firstDiscoveredAt = foundation::Date(12.5);
    return d;
}

TEST(Backup, ExportReadsBackEqualWithPayloadsAsTextAndPlainSlashes) {
    DashboardDocument d = documentWithPayloads();
    Data archive = DashboardBackupCodec::encode(d);
    EXPECT_EQ(DashboardBackupCodec::decode(archive), d);

    Json root = parse(archive.stringView());
    EXPECT_EQ(root["format"], "tessival.vintrel.backup");
    EXPECT_EQ(root["version"], 1);
    // The payload is compared with a string, not with a JSON object: the archive holds the
    // payload's own text as one string value.
    EXPECT_EQ(root["document"]["blocks"][1]["expandedPresentation"]["configuration"]["data"], R"({"columns":4})");
    // A backup writes slashes plainly, unlike DocumentJson::encodeFile, which writes each one as
    // "\/".
    EXPECT_NE(archive.toString().find("file:///Applications/App%201.app/"), std::string::npos);
    EXPECT_EQ(archive.toString().find("\\/"), std::string::npos);
    // Encoding the same document twice must give identical bytes, so nothing that varies between
    // calls may enter the archive.
    EXPECT_EQ(DashboardBackupCodec::encode(d), archive);
}

TEST(Backup, DocumentFileImportsAsABareDocument) {
    DashboardDocument d = documentWithPayloads();
    // The document file has no backup header, so decode has to recognise it as a bare document and
    // still restore the payloads.
    Data file = Data::fromString(DocumentJson::encodeFile(d));
    EXPECT_EQ(DashboardBackupCodec::decode(file), d);

    Json bare = parse(file.stringView());
    // The plain payload text that is right inside an archive is refused in a bare document. The
    // two forms store payload bytes differently, and a reader shared between them must keep them
    // apart.
    bare["blocks"][1]["expandedPresentation"]["configuration"]["data"] = R"({"columns":4})";
    EXPECT_EQ(backupFailure(Data::fromString(bare.dump())), BackupCase::invalidFile);
}

TEST(Backup, HeaderAndStructureErrors) {
    Json archive = parse(DashboardBackupCodec::encode(validDocument()).stringView());
    // Each call changes its own copy of the archive, so rows do not see one another's edits and
    // each failure comes from one change.
    auto with = [&](std::function<void(Json&)> change) {
        Json j = archive;
        change(j);
        return Data::fromString(j.dump());
    };
    struct Row {
        const char* name;
        Data bytes;
        std::optional<BackupCase> failure;
    };
    // A nullopt failure means the bytes must decode. A payload that is not a string makes the file
    // invalid, while a string that does not hold JSON, such as "e30=" or "", makes the
    // configuration invalid. The payload need not be an object: "42" and a quoted string pass. A
    // numeric version 2 is unsupported, but "1" as text is a malformed file. A null format counts
    // as no format, so the archive is then read as a bare document and fails for lack of its
    // members.
    const Row rows[] = {
        {"no version", with([](Json& j) { j.erase("version"); }), BackupCase::invalidFile},
        {"version 2", with([](Json& j) { j["version"] = 2; }), BackupCase::unsupportedVersion},
        {"version as text", with([](Json& j) { j["version"] = "1"; }), BackupCase::invalidFile},
        {"other format", with([](Json& j) { j["format"] = "Tessival.vintrel.backup"; }), BackupCase::invalidFile},
        {"null format reads as a bare document", with([](Json& j) { j["format"] = nullptr; }), BackupCase::invalidFile},
        {"no document", with([](Json& j) { j.erase("document"); }), BackupCase::invalidFile},
        {"payload as Base64", with([](Json& j) { j["document"]["blocks"][0]["configuration"]["data"] = "e30="; }),
         BackupCase::invalidConfiguration},
        {"empty payload", with([](Json& j) { j["document"]["blocks"][0]["configuration"]["data"] = ""; }),
         BackupCase::invalidConfiguration},
        {"payload as number", with([](Json& j) { j["document"]["blocks"][0]["configuration"]["data"] = 5; }),
         BackupCase::invalidFile},
        {"bare number payload", with([](Json& j) { j["document"]["blocks"][1]["configuration"]["data"] = "42"; }), std::nullopt},
        {"quoted string payload", with([](Json& j) { j["document"]["blocks"][1]["configuration"]["data"] = "\"x\""; }),
         std::nullopt},
        {"extra key", with([](Json& j) { j["comment"] = "kept out"; }), std::nullopt},
        {"top-level array", Data::fromString("[]"), BackupCase::invalidFile},
        {"empty file", Data(), BackupCase::invalidFile},
        {"plain text", Data::fromString("my layout"), BackupCase::invalidFile},
        {"invalid UTF-8", Data::fromString("{\"format\":\"\xff\"}"), BackupCase::invalidFile},
        {"deep nesting", Data::fromString(std::string(5000, '[') + std::string(5000, ']')), BackupCase::invalidFile},
        {"cell in column 4", with([](Json& j) { j["document"]["blocks"][1]["content"]["placements"][0]["origin"]["column"] = 4; }),
         BackupCase::invalidBlockCoordinate},
        {"cell in row 10000", with([](Json& j) { j["document"]["blocks"][1]["content"]["placements"][0]["origin"]["row"] = 10000; }),
         BackupCase::invalidBlockCoordinate},
        {"cell at column 3, row 9999", with([](Json& j) {
             // The furthest cell still accepted. Together with the two rows before it, this fixes
             // the last column at 3 and the last row at 9999.
             j["document"]["blocks"][1]["content"]["placements"][0]["origin"] = Json{{"column", 3}, {"row", 9999}};
         }),
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(backupFailure(row.bytes), row.failure);
    }
}

// A document that breaks its own rules is reported with the validation error, not wrapped in a
// backup error, both when writing and when reading. Callers therefore have two error types to
// handle.
TEST(Backup, DocumentValidationErrorsPassThrough) {
    DashboardDocument broken = validDocument();
    broken.pages.clear();
    // Encoding validates too, so a document without pages never becomes an archive.
    EXPECT_THROW(DashboardBackupCodec::encode(broken), DashboardDocumentValidationError);
    Json archive = parse(DashboardBackupCodec::encode(validDocument()).stringView());
    archive["document"]["pages"] = Json::array();
    EXPECT_THROW(DashboardBackupCodec::decode(Data::fromString(archive.dump())), DashboardDocumentValidationError);
}

TEST(Backup, MessagesAreTheSystemsOwnTexts) {
    EXPECT_EQ(DashboardBackupError::unsupportedVersion(2).errorDescription(), "Backup version 2 is not supported.");
    EXPECT_EQ(DashboardBackupError(BackupCase::tooLarge).errorDescription(),
              "The dashboard file is too large. Maximum size is 16 MB.");
    // what() returns a C string, so the texts are compared with STREQ; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(DashboardBackupError(BackupCase::invalidBlockCoordinate).what(),
                 "The file contains an invalid application position inside a block.");
}

// Gives each test a temporary folder of its own. The folder is made with the fixture object,
// before SetUp runs, and a failed assertion in SetUp keeps the test body from running without it.
class BackupLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.created());
        root_ = temporary_.path();
    }
    foundation::FileUrl write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before its URL is handed out.
        std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
        return foundation::FileUrl::fromPath(root_ + "/" + name);
    }
    test_support::TemporaryFolder temporary_{"vintrel-backup"};
    std::string root_;
};

TEST_F(BackupLimitTest, LimitIsExactOnBytesFilesAndOutput) {
    // The archive has to be smaller than the limit, because the padding length below is an
    // unsigned subtraction that would otherwise wrap round to a huge number.
    const std::string archive = DashboardBackupCodec::encode(validDocument()).toString();
    // Trailing white space keeps the archive valid while bringing it to the limit.
    std::string atLimit = archive + std::string(DashboardBackupCodec::maximumSize - archive.size(), ' ');
    // One more space is harmless as JSON, so the size is the one thing that can make this text
    // fail.
    std::string overLimit = atLimit + " ";

    EXPECT_EQ(backupFailure(Data::fromString(atLimit)), std::nullopt);
    EXPECT_EQ(backupFailure(Data::fromString(overLimit)), BackupCase::tooLarge);
    // The same two texts are now read from files, to show that read and decode draw the line at
    // the same byte.
    EXPECT_EQ(DashboardBackupCodec::read(write("at.json", atLimit)), validDocument());
    try {
        DashboardBackupCodec::read(write("over.json", overLimit));
        FAIL();
    } catch (const DashboardBackupError& e) {
        EXPECT_EQ(e.errorCase(), BackupCase::tooLarge);
    }
    // A file that cannot be opened is a file error, not one of the backup errors.
    EXPECT_THROW(DashboardBackupCodec::read(foundation::FileUrl::fromPath(root_ + "/missing.json")), foundation::FileError);

    DashboardDocument huge = validDocument();
    // The quotes make the payload a valid JSON string, so encode cannot refuse it as a bad
    // configuration. The payload alone is two bytes over the limit, and the archive around it adds
    // more.
    huge.blocks[1].configuration.data = Data::fromString("\"" + std::string(DashboardBackupCodec::maximumSize, 'x') + "\"");
    try {
        DashboardBackupCodec::encode(huge);
        FAIL();
    } catch (const DashboardBackupError& e) {
        EXPECT_EQ(e.errorCase(), BackupCase::tooLarge);
    }
}

// Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never reaches
// an end. A read that did not first check for a regular file would hang on one or run on with the
// other.
TEST_F(BackupLimitTest, AFifoOrADeviceIsRefusedWithoutWaitingOrReading) {
    const std::string fifo = root_ + "/pipe.json";
    ASSERT_TRUE(test_support::makeFifo(fifo));
    // The device is reached through a link with an ordinary name, so neither the name nor the link
    // itself may decide the matter.
    ASSERT_EQ(::symlink("/dev/zero", (root_ + "/zeros.json").c_str()), 0);
    for (const std::string& path : {fifo, root_ + "/zeros.json"}) {
        EXPECT_TRUE(test_support::returnsWithoutWaitingOn(fifo, [&] {
            EXPECT_THROW(DashboardBackupCodec::read(foundation::FileUrl::fromPath(path)), foundation::FileError) << path;
        }));
    }
}

TEST(BackupFile, ChecksContentsAndKeepsTheBytes) {
    Data archive = DashboardBackupCodec::encode(validDocument());
    // The wrapper returns the bytes it was given; the decoding done on the way in serves as a
    // check.
    EXPECT_EQ(DashboardBackupFile::fromFileContents(archive).fileContents(), archive);
    // Absent contents end in the same error type as contents that do not decode.
    EXPECT_THROW(DashboardBackupFile::fromFileContents(std::nullopt), DashboardBackupError);
    EXPECT_THROW(DashboardBackupFile::fromFileContents(Data::fromString("[]")), DashboardBackupError);
    EXPECT_EQ(DashboardBackupFile::readableContentTypes(), std::vector<std::string_view>{"public.json"});
}

}  // namespace
}  // namespace vintrel
