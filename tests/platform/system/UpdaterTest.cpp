/*
 * Runs the update chain against a real local HTTPS server: transport, feed, signature, archive,
 * installation, and the Updater that joins them. The server and its certificate authority are made
 * on first use and shared, each test publishes files under its own name, and the transport trusts
 * that authority from SetUp to TearDown. UpdaterTest adds a recording driver, a clock moved by
 * hand and a small installed version. Work alternates between the updater's queue and the main
 * queue, so a test calls settle() before it looks at results.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/UpdateArchive.h"
#include "platform/system/UpdateFeed.h"
#include "platform/system/UpdateInstallation.h"
#include "platform/system/UpdateSignature.h"
#include "platform/system/UpdateTransport.h"
#include "platform/system/Updater.h"
#include "support/TemporaryFolder.h"

namespace vintrel::system {
namespace {

namespace stdfs = std::filesystem;
using foundation::Data;
using foundation::MainQueue;

// A missing file reads as empty text, so comparisons with expected contents fail without an
// exception.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the parent folders first and replaces a file that is already there; tests rely on the
// latter to change an archive after its feed was published. The stream is a temporary, so the file
// is closed when the function returns.
void writeText(const std::string& path, const std::string& text) {
    stdfs::create_directories(stdfs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The command goes through the shell with its paths unquoted, so these must hold no spaces or
// shell characters. The output is thrown away and only exit status 0 counts as success.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// An Ed25519 key pair made for the run.
struct SigningKey {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    SigningKey() {
        // sodium_init returns 1 when the library is already set up, which is fine for a second
        // key; only a negative result is a failure.
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(publicKey, secretKey);
    }
    std::string publicBase64() const {
        return Data(std::vector<std::uint8_t>(publicKey, publicKey + sizeof publicKey)).base64EncodedString();
    }
    std::string sign(const std::string& bytes) const {
        unsigned char signature[crypto_sign_BYTES];
        // The signature is kept apart from the bytes, as the feed carries it separately. Its
        // length is fixed, so the length output is not asked for.
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), secretKey);
        return Data(std::vector<std::uint8_t>(signature, signature + sizeof signature)).base64EncodedString();
    }
};

// A loopback HTTPS server (python3) with a certificate authority made by openssl for the run,
// serving the files of `site`. Shared by every test of the suite.
class UpdateServer {
public:
    // The static is built on the first call and destroyed at process exit, which stops the server.
    // A failed setup does not throw; it leaves ready() false and the reason in failure(), so each
    // test can report it.
    static UpdateServer& shared() {
        static UpdateServer server;
        return server;
    }
    bool ready() const { return port_ > 0; }
    const std::string& failure() const { return failure_; }
    const std::string& site() const { return site_; }
    const std::string& authority() const { return authority_; }
    // The folder of test archives, one "<kind>.tar.gz" per kind that make_tar.py knows.
    const std::string& archives() const { return archives_; }
    // The host is a bare IP address, so the certificate has to list that address as a subject
    // alternative name.
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    std::string plainURL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

    ~UpdateServer() {
        // Without this test a server that never started would pass -1 to kill, which signals every
        // process the user may signal.
        if (child_ > 0) {
            ::kill(child_, SIGTERM);
            ::waitpid(child_, nullptr, 0);
        }
    }

private:
    // Archives, certificates and server are made in that order. Each step that fails records its
    // reason and returns, leaving the port at 0.
    UpdateServer() {
        if (!folder_.created()) {
            fail("no temporary folder");
            return;
        }
        const std::string d = folder_.path();
        site_ = d + "/site";
        archives_ = d + "/archives";
        stdfs::create_directories(archives_);
        if (!run("python3 " + std::string(VINTREL_TEST_DATA_DIR) + "/make_tar.py " + archives_)) {
            fail("the test archives could not be made");
            return;
        }
        authority_ = d + "/ca.pem";
        stdfs::create_directories(site_);
        writeText(d + "/server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        // The keys are left unencrypted, as nobody is there to type a passphrase when the server
        // loads its key.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // Three commands in a row: a self-signed authority, a request for the server, and the
        // authority's signature on that request. The chain of || stops at the first that fails,
        // since each later one needs the files before it.
        if (!run("openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + authority_ +
                 " -days 2 -subj /CN=Vintrel-Test-Authority -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign") ||
            !run("openssl req" + ec + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=127.0.0.1") ||
            !run("openssl x509 -req -in " + d + "/server.csr -CA " + authority_ + " -CAkey " + d + "/ca.key -CAcreateserial -out " +
                 d + "/server.pem -days 2 -extfile " + d + "/server.ext"))
        {
            fail("openssl could not make the certificates");
            return;
        }

        int output[2];
        if (::pipe(output) != 0) {
            fail("no pipe");
            return;
        }
        // The child's standard output becomes the pipe and its program the python server, whose
        // first output line is read below as the port. If python3 cannot be run, the child leaves
        // with 127.
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            const std::string script = std::string(VINTREL_TEST_DATA_DIR) + "/update_server.py";
            ::execlp("python3", "python3", script.c_str(), (d + "/server.pem").c_str(), (d + "/server.key").c_str(), site_.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        // Reading blocks until the server has named its port, so no test can ask too early. The
        // parent closed its own write end above; otherwise a child that died silently would leave
        // this loop waiting for ever.
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(output[0]);
        // An empty or non-numeric line gives 0, which counts as a failed start.
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) fail("the server did not start");
    }
    void fail(std::string why) { failure_ = std::move(why); }

    // Members are destroyed after the destructor's body has run, so the server has stopped before
    // its folder is removed.
    test_support::TemporaryFolder folder_{"vintrel-update-server"};
    std::string site_, archives_, authority_, failure_;
    pid_t child_ = -1;
    int port_ = 0;
};

class UpdaterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests need not
        // check the server themselves.
        ASSERT_TRUE(UpdateServer::shared().ready()) << UpdateServer::shared().failure();
        ASSERT_TRUE(folder_.created());
        root_ = folder_.path();
        // This setting holds for the whole process, so TearDown takes it back.
        UpdateTransport::useCertificateAuthorityForTesting(UpdateServer::shared().authority());
    }
    void TearDown() override { UpdateTransport::useCertificateAuthorityForTesting(std::nullopt); }

    const UpdateServer& server() const { return UpdateServer::shared(); }
    // Publishes `relative` on the server; returns its https URL.
    std::string publish(const std::string& relative, const std::string& bytes) const {
        writeText(server().site() + "/" + relative, bytes);
        return server().url(relative);
    }
    // A unique name on the server for this test.
    std::string unique(const std::string& name) const {
        // The test's name serves as a folder, which keeps tests from overwriting each other's
        // files on the shared server.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(info->name()) + "/" + name;
    }
    // Returns the bytes of an archive made when the server was set up; a kind that was not made
    // gives an empty string.
    std::string makeArchive(const std::string& kind) const { return readText(server().archives() + "/" + kind + ".tar.gz"); }

    test_support::TemporaryFolder folder_{"vintrel-updater"};
    std::string root_;
};

// ---------------------------------------------------------------------------------------------
// Transport

TEST_F(UpdaterFixture, TheTransportSpeaksOnlyVerifiedHttpsAndKeepsToItsLimit) {
    publish(unique("feed.json"), "{\"items\": []}");
    publish(unique("big.json"), std::string(4096, ' '));
    // The limit lies between the two files: the feed has 13 bytes and passes, the other has 4096
    // and does not.
    const TransferLimits small{.maxBytes = 1024};
    EXPECT_EQ(UpdateTransport::fetch(server().url(unique("feed.json")), small).toString(), "{\"items\": []}");
    // A redirect is followed as long as it stays on https; the first refused case below leaves it.
    EXPECT_EQ(UpdateTransport::fetch(server().url("redirect/" + unique("feed.json")), small).toString(), "{\"items\": []}");

    const struct {
        const char* what;
        std::string url;
        bool exceeded;
    } refused[] = {
        {"a redirect to http", server().url("redirect-to-http/" + unique("feed.json")), false},
        {"plain http", server().plainURL(unique("feed.json")), false},
        {"a missing file", server().url(unique("missing.json")), false},
        {"more than the limit", server().url(unique("big.json")), true},
        {"a file URL", "file:///etc/hostname", false},
    };
    // All of these fail with the same exception type, and exceededLimit() is what tells a file
    // that is too large from the other causes.
    for (const auto& c : refused) {
        try {
            UpdateTransport::fetch(c.url, small);
            ADD_FAILURE() << c.what << " was fetched";
        } catch (const TransferError& error) {
            EXPECT_EQ(error.exceededLimit(), c.exceeded) << c.what << ": " << error.what();
        }
    }

    // A stopped transfer ends (the updater stops its transfers when it goes, so quitting waits for none).
    EXPECT_THROW(UpdateTransport::fetch(server().url(unique("feed.json")), small, std::make_shared<std::atomic<bool>>(true)),
                 TransferError);

    // Without the run's authority the server's certificate is not trusted.
    UpdateTransport::useCertificateAuthorityForTesting(std::nullopt);
    // This has to come last, because every fetch above needs the authority that was just taken
    // away.
    EXPECT_THROW(UpdateTransport::fetch(server().url(unique("feed.json")), small), TransferError);
}

TEST_F(UpdaterFixture, ADownloadKeepsAtMostTheLimitAndLeavesNothingWhenItFails) {
    publish(unique("archive"), std::string(5000, 'a'));
    const std::string path = root_ + "/download";
    // The limit is inclusive: 5000 bytes pass with a limit of 5000 and fail with 4999 below.
    EXPECT_EQ(UpdateTransport::download(server().url(unique("archive")), path, {.maxBytes = 5000}), 5000u);
    EXPECT_EQ(readText(path), std::string(5000, 'a'));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The complete file from the first download still lies at this path, so the check below also
    // shows that a failed download does not leave an earlier file behind.
    EXPECT_THROW(UpdateTransport::download(server().url(unique("archive")), path, {.maxBytes = 4999}), TransferError);
    EXPECT_FALSE(stdfs::exists(path));
}

// ---------------------------------------------------------------------------------------------
// Feed, signature and archive

TEST(UpdateFeedTest, ItemsAreReadStrictlyAndOnlyANewerBuildIsOffered) {
    // 64 bytes is the length of an Ed25519 signature. Parsing checks the form and not the
    // signature itself, so filler bytes will do here.
    const std::string signature = Data(std::vector<std::uint8_t>(64, 7)).base64EncodedString();
    const std::string feed = R"({"items": [
        {"build": 3, "version": "1.3", "url": "https://example.org/v3.tar.gz", "length": 10, "signature": ")" + signature + R"("},
        {"build": 5, "version": "1.5", "url": "https://example.org/v5.tar.gz", "length": 12, "signature": ")" + signature +
                             R"(", "majorUpgrade": true, "releaseNotes": "https://example.org/notes"},
        {"build": 9, "version": "2.0", "url": "http://example.org/v9.tar.gz", "length": 12, "signature": ")" + signature + R"("},
        {"build": 8, "version": "1.8", "url": "https://example.org/v8.tar.gz", "length": 0, "signature": ")" + signature + R"("},
        {"build": 7, "version": "1.7", "url": "https://example.org/v7.tar.gz", "length": 5, "signature": "not base64"},
        {"build": 6, "version": "1.6", "informationOnly": true},
        {"build": "10", "version": "3.0"}
    ]})";
    const auto items = UpdateFeed::parse(feed);
    // Builds 3, 5 and 6 remain, in feed order. Build 9 has an http URL, 8 a length of 0, 7 a
    // signature that is not base64, and the last gives its build as a string. The indexes below
    // rely on this count.
    ASSERT_EQ(items.size(), 3u) << "the http, empty, unsigned and mistyped items are left out";
    EXPECT_EQ(items[1].majorUpgrade, true);
    EXPECT_EQ(items[1].releaseNotesURL, "https://example.org/notes");
    EXPECT_TRUE(items[2].informationOnly);

    // Build 6 wins as the highest of the items kept, although it is for information only; the
    // refused builds 7 to 9 play no part.
    EXPECT_EQ(UpdateFeed::bestItem(items, 1)->buildVersion, 6);
    EXPECT_EQ(UpdateFeed::bestItem(items, 5)->buildVersion, 6);
    EXPECT_EQ(UpdateFeed::bestItem(items, 6), std::nullopt) << "never the running build";
    EXPECT_EQ(UpdateFeed::bestItem(items, 40), std::nullopt) << "never a downgrade";

    // A bad item is merely left out, but a feed with the wrong outer shape is an error.
    // Well-formed JSON without an items array gets the same error kind as text that breaks off.
    for (const std::string damaged : {"", "[]", "{\"items\": {}}", "{\"items\": [", "{}"}) {
        try {
            UpdateFeed::parse(damaged);
            ADD_FAILURE() << damaged;
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.kind(), UpdateError::Kind::invalidFeed) << damaged;
        }
    }
}

TEST(UpdateFeedTest, OnlyAbsoluteHttpsURLsWithAHostCount) {
    const struct {
        const char* url;
        bool https;
    } cases[] = {
        {"https://updates.example.org/feed.json", true}, {"https://127.0.0.1:8443/f", true},
        {"http://updates.example.org/feed.json", false}, {"HTTPS://updates.example.org/", false},
        {"https:///feed.json", false},                   {"https:feed.json", false},
        {"updates.example.org/feed.json", false},        {"ftp://updates.example.org/", false},
        {"", false},                                      {"https://", false},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateFeed::isHttpsURL(c.url), c.https) << c.url;
}

TEST(UpdateSignatureTest, OnlyTheExactBytesUnderTheConfiguredKeyVerify) {
    const SigningKey key, other;
    const std::string archive = "the archive's bytes";
    const std::string signature = key.sign(archive);
    std::string flipped = archive;
    // A single changed bit, with the length unchanged, has to be enough to spoil the signature.
    flipped[3] ^= 0x01;
    EXPECT_TRUE(UpdateSignature::verify(Data::fromString(archive), signature, key.publicBase64()));
    EXPECT_FALSE(UpdateSignature::verify(Data::fromString(flipped), signature, key.publicBase64()));
    EXPECT_FALSE(UpdateSignature::verify(Data::fromString(archive), signature, other.publicBase64()));
    // "AAAA" is valid base64 for three bytes, too short for a signature or a key. The length has
    // to be checked first, since libsodium reads fixed sizes from the pointers it gets.
    EXPECT_FALSE(UpdateSignature::verify(Data::fromString(archive), "AAAA", key.publicBase64()));
    EXPECT_FALSE(UpdateSignature::verify(Data::fromString(archive), signature, "AAAA"));
    EXPECT_FALSE(UpdateSignature::verify(Data::fromString(archive), "", ""));
}

TEST_F(UpdaterFixture, AnArchiveUnpacksOnlyWhenEveryEntryStaysInside) {
    const std::string staging = root_ + "/staging";
    for (const char* kind : {"parent", "absolute", "symlink-out", "through-link", "hardlink-out", "fifo", "newline"}) {
        // Creates the folder on the first pass and does nothing on later ones while it still
        // stands.
        stdfs::create_directories(staging);
        const std::string archive = root_ + "/" + kind + ".archive";
        writeText(archive, makeArchive(kind));
        try {
            UpdateArchive::unpack(archive, staging);
            ADD_FAILURE() << kind << " was unpacked";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.kind(), UpdateError::Kind::archiveInvalid) << kind;
        }
        // The archive is refused as a whole: staging must be empty even if entries ahead of the
        // bad one were harmless.
        EXPECT_TRUE(stdfs::is_empty(staging)) << kind;
        EXPECT_FALSE(stdfs::exists(root_ + "/escaped")) << kind;
        EXPECT_FALSE(stdfs::exists("/tmp/vintrel-update-escaped")) << kind;
    }
    writeText(root_ + "/damaged.archive", "not an archive at all");
    EXPECT_THROW(UpdateArchive::unpack(root_ + "/damaged.archive", staging), UpdateError);

    writeText(root_ + "/good.archive", makeArchive("good"));
    // Uses the same staging folder as the refused archives, so it also shows that they left
    // nothing in the way.
    UpdateArchive::unpack(root_ + "/good.archive", staging);
    EXPECT_EQ(readText(staging + "/share/VERSION"), "2\n");
    // A link is not refused as such: this relative one points to a neighbour inside the folder and
    // is kept as a link.
    EXPECT_EQ(stdfs::read_symlink(staging + "/bin/current"), "vintrel");
    EXPECT_TRUE((stdfs::status(staging + "/bin/vintrel").permissions() & stdfs::perms::owner_exec) != stdfs::perms::none);
}

// ---------------------------------------------------------------------------------------------
// The updater

// Records every call and answers offers and "ready to install" as told.
class RecordingDriver : public UpdateUserDriver {
public:
    std::vector<std::string> calls;
    std::optional<UpdateItem> offered;
    std::optional<UpdateError> error;
    std::optional<bool> permission = true;  // nullopt: the request stays unanswered
    UpdateChoice offerChoice = UpdateChoice::install;
    UpdateChoice readyChoice = UpdateChoice::install;

    void showUpdatePermissionRequest(std::function<void(bool)> reply) override {
        calls.push_back("permission");
        // Replies are given inside the call itself, so a whole session runs through without a
        // user. With no permission value set the reply is dropped and the request stays open.
        if (permission) reply(*permission);
    }
    void showUserInitiatedUpdateCheck(std::function<void()>) override { calls.push_back("checking"); }
    void showUpdateFound(const UpdateItem& item, UpdateCheckState state, std::function<void(UpdateChoice)> reply) override {
        calls.push_back(std::string("found ") + item.displayVersion + (state.userInitiated ? " (user)" : " (scheduled)"));
        offered = item;
        reply(offerChoice);
    }
    void showUpdateReleaseNotes(const Data&) override { calls.push_back("notes"); }
    void showUpdateReleaseNotesFailedToDownload(const std::string&) override { calls.push_back("notes failed"); }
    void showUpdateNotFound(const std::string&, std::function<void()>) override { calls.push_back("not found"); }
    // The acknowledgement is never called, yet the tests expect the session to be over after an
    // error, so the updater must not wait for it.
    void showUpdaterError(const UpdateError& e, std::function<void()>) override {
        calls.push_back("error");
        error = e;
    }
    void showDownloadInitiated(std::function<void()>) override { calls.push_back("downloading"); }
    // The byte counts and the extraction progress are left out of the record, because how often
    // they come depends on how the data arrives, and the tests compare the list of calls exactly.
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t) override {}
    void showDownloadDidReceiveData(std::uint64_t) override {}
    void showDownloadDidStartExtractingUpdate() override { calls.push_back("extracting"); }
    void showExtractionReceivedProgress(double) override {}
    void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override {
        calls.push_back("ready");
        reply(readyChoice);
    }
    void showInstallingUpdate(bool, std::function<void()>) override { calls.push_back("installing"); }
    void showUpdateInstalledAndRelaunched(bool, std::function<void()>) override { calls.push_back("installed"); }
    void showUpdateInFocus() override { calls.push_back("focus"); }
    void dismissUpdateInstallation() override { calls.push_back("dismiss"); }
};

class UpdaterTest : public UpdaterFixture {
protected:
    void SetUp() override {
        UpdaterFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        // Blocks left over from an earlier test would otherwise run in this test's first drain.
        MainQueue::discardAll();
        clock_ = std::make_shared<foundation::ManualClock>(foundation::Date(800'000'000));
        foundation::Clock::setShared(clock_);
        // The installation gets a parent folder of its own, so that tests can count what lies
        // beside it or take away the right to change it.
        installation_ = root_ + "/opt/Vintrel";
        // The good archive carries "2\n" in this file, so its text tells which version is in
        // place.
        writeText(installation_ + "/share/VERSION", "1\n");
        writeText(installation_ + "/bin/vintrel", "old");
    }
    void TearDown() override {
        // The updater goes before the queue is emptied and the clock taken away, so whatever it
        // still posts is discarded with the rest.
        updater_.reset();
        MainQueue::discardAll();
        foundation::Clock::setShared(nullptr);
        UpdaterFixture::TearDown();
    }

    // A feed with one release (build 2) whose archive is `archive`, signed by `signer`, with
    // `declaredLength` (the archive's own by default).
    std::string publishRelease(const std::string& archive, const SigningKey& signer, std::optional<std::uint64_t> declaredLength = {},
                               const std::string& archivePath = "Vintrel-2.tar.gz") {
        const std::string url = publish(unique(archivePath), archive);
        // The signature and the default length come from the bytes passed in, not from what the
        // server holds later. A test can therefore make feed and file disagree, by declaring
        // another length or by publishing over the archive afterwards.
        return publish(unique("feed.json"), R"({"items": [{"build": 2, "version": "1.2", "url": ")" + url + R"(", "length": )" +
                                                   std::to_string(declaredLength.value_or(archive.size())) + R"(, "signature": ")" +
                                                   signer.sign(archive) + R"("}]})");
    }
    std::shared_ptr<Updater> makeUpdater(const std::string& feedURL, const SigningKey& key, std::int64_t runningBuild = 1) {
        UpdaterConfiguration configuration;
        configuration.feedURL = feedURL;
        configuration.publicKey = key.publicBase64();
        configuration.runningBuild = runningBuild;
        configuration.installationFolder = installation_;
        configuration.cacheFolder = root_ + "/cache/Updates";
        configuration.defaults = defaults_;
        // Defaults and driver are shared by the updaters of one test, so making another updater
        // acts as a new run of the program with the same settings. The member keeps the updater
        // alive when a caller ignores the return value.
        updater_ = Updater::create(configuration, driver_);
        return updater_;
    }
    // Runs the updater's queue and the main queue until neither has work left.
    void settle() {
        // Work on one queue may post to the other, so they take turns: sync() waits for the
        // updater's queue, then drain() runs what reached the main queue. A drain that ran nothing
        // ends the loop, and the bound of 50 rounds stops two queues that keep feeding each other.
        for (int round = 0; round < 50; ++round) {
            updater_->workQueue().sync();
            if (MainQueue::drain() == 0) return;
        }
    }
    bool stagingIsEmpty() const {
        const std::string staging = root_ + "/cache/Updates/Staging";
        // A staging folder that was never made counts as empty.
        return !stdfs::exists(staging) || stdfs::is_empty(staging);
    }

    std::shared_ptr<foundation::ManualClock> clock_;
    std::shared_ptr<foundation::UserDefaults> defaults_ = foundation::UserDefaults::inMemory();
    std::shared_ptr<RecordingDriver> driver_ = std::make_shared<RecordingDriver>();
    std::shared_ptr<Updater> updater_;
    std::string installation_;
    SigningKey key_;
};

TEST_F(UpdaterTest, ASignedUpdateIsDownloadedCheckedUnpackedAndSwappedIn) {
    auto updater = makeUpdater(publishRelease(makeArchive("good"), key_), key_);
    // With the setting already stored, start() does not ask for permission, and the recorded calls
    // hold only the check made by hand.
    defaults_->setBool(Updater::automaticChecksKey, false);
    updater->start();
    updater->checkForUpdates();
    settle();
    // The driver answers "install" both to the offer and to "ready", which carries one session
    // through all its steps in this order.
    EXPECT_EQ(driver_->calls, (std::vector<std::string>{"checking", "found 1.2 (user)", "downloading", "extracting", "ready",
                                                        "installing", "installed"}));
    EXPECT_EQ(readText(installation_ + "/share/VERSION"), "2\n");
    EXPECT_EQ(stdfs::read_symlink(installation_ + "/bin/current"), "vintrel");
    // Nothing is left behind: no archive, no staging folder, no old version beside the new one.
    EXPECT_TRUE(stdfs::is_empty(root_ + "/cache/Updates"));
    // Only the installation itself may stand in opt; an old version that was set aside and not
    // deleted would make two entries.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(root_ + "/opt"), stdfs::directory_iterator()), 1);
    struct stat info {};
    ASSERT_EQ(::stat((root_ + "/cache/Updates").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(updater->sessionInProgress());
}

TEST_F(UpdaterTest, NothingIsUnpackedOrInstalledUnlessTheWholeArchiveIsSignedWithTheConfiguredKey) {
    const std::string archive = makeArchive("good");
    std::string flipped = archive;
    // The length stays the same, so the length check cannot catch the change and only the
    // signature can.
    flipped[flipped.size() / 2] ^= 0x10;
    const SigningKey stranger;
    const struct {
        const char* what;
        // A function and not a finished URL, because the cases publish under the same names: made
        // in advance, each would overwrite the one before. Calling it in the loop publishes a case
        // just before it runs.
        std::function<std::string()> feed;
        // The kind shows which step refused. In the two length cases the signature fits the
        // archive, and one byte more or less than declared already fails the download; in the last
        // case signature and length are right, so only unpacking can refuse.
        UpdateError::Kind kind;
    } cases[] = {
        {"a flipped byte",
         [&] {
             // Signed as published, then changed on the server.
             const std::string feed = publishRelease(archive, key_);
             publish(unique("Vintrel-2.tar.gz"), flipped);
             return feed;
         },
         UpdateError::Kind::signatureInvalid},
        {"another key", [&] { return publishRelease(archive, stranger); }, UpdateError::Kind::signatureInvalid},
        {"a longer file than declared", [&] { return publishRelease(archive, key_, archive.size() - 1); },
         UpdateError::Kind::downloadFailed},
        {"a shorter file than declared", [&] { return publishRelease(archive, key_, archive.size() + 1); },
         UpdateError::Kind::downloadFailed},
        {"an archive behind a redirect to http",
         [&] {
             const std::string feed = publishRelease(archive, key_);
             const std::string text = readText(server().site() + "/" + unique("feed.json"));
             const std::string direct = server().url(unique("Vintrel-2.tar.gz"));
             std::string redirected = text;
             // Only the URL is exchanged while length and signature stay correct, so the redirect
             // is the sole reason for the failure.
             redirected.replace(text.find(direct), direct.size(), server().url("redirect-to-http/" + unique("Vintrel-2.tar.gz")));
             return publish(unique("feed.json"), redirected);
         },
         UpdateError::Kind::downloadFailed},
        {"an entry leaving the folder", [&] { return publishRelease(makeArchive("parent"), key_); }, UpdateError::Kind::archiveInvalid},
    };
    defaults_->setBool(Updater::automaticChecksKey, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The driver is shared by all cases, so the calls and the error of the last one have to go
        // first.
        driver_->calls.clear();
        driver_->error.reset();
        auto updater = makeUpdater(c.feed(), key_);
        updater->start();
        updater->checkForUpdates();
        settle();
        // Fatal on purpose, because the lines below dereference the error.
        ASSERT_TRUE(driver_->error);
        EXPECT_EQ(driver_->error->kind(), c.kind) << driver_->error->what();
        EXPECT_EQ(driver_->calls.back(), "error");
        EXPECT_EQ(std::count(driver_->calls.begin(), driver_->calls.end(), "installed"), 0);
        EXPECT_TRUE(stagingIsEmpty());
        EXPECT_FALSE(stdfs::exists(root_ + "/cache/Updates/update.archive")) << "the archive is deleted";
        // The old version must still be in place after every failure, whichever step it came from.
        EXPECT_EQ(readText(installation_ + "/share/VERSION"), "1\n");
        EXPECT_FALSE(updater->sessionInProgress());
    }
}

TEST_F(UpdaterTest, OnlyANewerBuildIsOfferedAndADamagedOrOversizedFeedIsAnError) {
    defaults_->setBool(Updater::automaticChecksKey, false);
    const std::string feed = publishRelease(makeArchive("good"), key_);
    // The feed offers build 2, so these are the same build and a newer one; neither may be offered
    // an update.
    for (std::int64_t running : {2, 3}) {
        driver_->calls.clear();
        auto updater = makeUpdater(feed, key_, running);
        updater->start();
        updater->checkForUpdates();
        settle();
        EXPECT_EQ(driver_->calls, (std::vector<std::string>{"checking", "not found"})) << running;
    }
    const struct {
        const char* what;
        std::string bytes;
        UpdateError::Kind kind;
    } feeds[] = {
        {"damaged", "{\"items\": [", UpdateError::Kind::invalidFeed},
        {"oversized", "{\"items\": []}" + std::string(UpdateFeed::kMaxFeedSize, ' '), UpdateError::Kind::invalidFeed},
    };
    // The oversized feed is valid JSON padded with spaces, so nothing but its size can make it
    // fail. It is reported as an invalid feed and not as a failed download.
    for (const auto& c : feeds) {
        driver_->error.reset();
        auto updater = makeUpdater(publish(unique(std::string(c.what) + ".json"), c.bytes), key_);
        updater->start();
        updater->checkForUpdates();
        settle();
        ASSERT_TRUE(driver_->error) << c.what;
        EXPECT_EQ(driver_->error->kind(), c.kind) << c.what;
    }
}

// A system-wide installation is the package manager's: the updater names the folder it cannot
// replace. Run as another user when the tests run as root, whom permissions do not stop.
TEST_F(UpdaterTest, AnInstallationFolderThisUserCannotReplaceIsAnErrorNamingIt) {
    const std::string staged = root_ + "/staged";
    writeText(staged + "/share/VERSION", "2\n");
    // The result is a number and not a test assertion because it may be produced in a child
    // process, whose recorded failures the parent would never see.
    auto attempt = [&]() -> int {
        try {
            UpdateInstallation::install(staged, installation_);
        } catch (const UpdateError& error) {
            if (error.kind() != UpdateError::Kind::installationNotWritable) return 2;
            return error.folder() == installation_ ? 0 : 3;
        }
        return 1;
    };
    int outcome = -1;
    if (::geteuid() == 0) {
        ::chmod(root_.c_str(), 0755);  // let the other user reach the folders, read-only
        // Changing the user is final for the process, so the attempt runs in a child and comes
        // back as its exit status.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group must change while the process is still root. _exit skips the destructors
            // of static objects; a normal exit would run UpdateServer's in the child, which goes
            // on to stop the shared server and remove its folder.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(4);
            ::_exit(attempt());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal has no exit status and gives -1, which matches none of the
        // listed outcomes.
        outcome = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ::chmod((root_ + "/opt").c_str(), 0555);
        // Replacing a folder changes entries in its parent, so it is opt that was made read-only
        // and not the installation itself. The mode is put back afterwards so that the fixture can
        // clean up.
        outcome = attempt();
        ::chmod((root_ + "/opt").c_str(), 0755);
    }
    EXPECT_EQ(outcome, 0) << "1: installed, 2: another error, 3: another folder named, 4: no other user";
    EXPECT_EQ(readText(installation_ + "/share/VERSION"), "1\n");
    // The staged version has to survive as well, since a refused installation must not use up what
    // was unpacked.
    EXPECT_EQ(readText(staged + "/share/VERSION"), "2\n");
}

TEST_F(UpdaterTest, AnUnusableConfigurationOrCacheFolderStopsTheStart) {
    const std::string feed = server().url(unique("feed.json"));
    // A plain file at this path means that the cache folder cannot be created there.
    writeText(root_ + "/cache/Updates", "a file where the folder belongs");
    const struct {
        const char* what;
        std::string feedURL;
        std::string key;
    } cases[] = {
        {"an http feed", server().plainURL(unique("feed.json")), key_.publicBase64()},
        {"a 31-byte key", feed, Data(std::vector<std::uint8_t>(31, 1)).base64EncodedString()},
        {"a file in the cache folder's place", feed, key_.publicBase64()},
    };
    // The 31-byte key is proper base64 but one byte short of an Ed25519 public key, so the length
    // has to be checked at the start and not at the first signature.
    for (const auto& c : cases) {
        UpdaterConfiguration configuration;
        configuration.feedURL = c.feedURL;
        configuration.publicKey = c.key;
        configuration.installationFolder = installation_;
        configuration.cacheFolder = root_ + "/cache/Updates";
        configuration.defaults = defaults_;
        updater_ = Updater::create(configuration, driver_);
        try {
            updater_->start();
            ADD_FAILURE() << c.what << " started";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.kind(), UpdateError::Kind::setupFailed) << c.what;
        }
        // After a failed start a check is silently ignored: it neither throws nor reaches the
        // driver.
        updater_->checkForUpdates();
        settle();
        EXPECT_TRUE(driver_->calls.empty()) << c.what << ": an updater that did not start checks nothing";
    }
}

TEST_F(UpdaterTest, AutomaticChecksWaitForPermissionAndRunAtMostDaily) {
    const std::string feed = publishRelease(makeArchive("good"), key_);
    // Dismissing the offer ends each session there, so every check adds exactly one "found" entry
    // and the number of calls counts the checks.
    driver_->offerChoice = UpdateChoice::dismiss;

    // No answer yet: asked once, and nothing is checked.
    driver_->permission = std::nullopt;
    makeUpdater(feed, key_)->start();
    settle();
    EXPECT_EQ(driver_->calls, std::vector<std::string>{"permission"});
    // Three intervals would bring several checks if the open question did not hold them back.
    clock_->advance(Updater::checkInterval * 3);
    settle();
    EXPECT_EQ(driver_->calls, std::vector<std::string>{"permission"});

    // Refused: kept, never asked again, never checked.
    driver_->calls.clear();
    driver_->permission = false;
    // The answer is stored in the defaults, which the next updater shares; that one therefore
    // neither asks nor checks.
    makeUpdater(feed, key_)->start();
    clock_->advance(Updater::checkInterval * 3);
    settle();
    EXPECT_EQ(driver_->calls, std::vector<std::string>{"permission"});
    EXPECT_EQ(defaults_->boolean(Updater::automaticChecksKey), false);
    driver_->calls.clear();
    makeUpdater(feed, key_)->start();
    clock_->advance(Updater::checkInterval * 3);
    settle();
    EXPECT_TRUE(driver_->calls.empty());

    // Allowed: a first check at once, then one a day, never sooner.
    defaults_->remove(Updater::automaticChecksKey);
    driver_->permission = true;
    makeUpdater(feed, key_)->start();
    settle();
    EXPECT_EQ(driver_->calls, (std::vector<std::string>{"permission", "found 1.2 (scheduled)"}));
    // Stops 60 seconds short of the interval, where nothing may happen. The 60 seconds added below
    // reach it exactly, and that is already enough for the next check.
    clock_->advance(Updater::checkInterval - 60);
    settle();
    EXPECT_EQ(driver_->calls.size(), 2u);
    clock_->advance(60);
    settle();
    EXPECT_EQ(driver_->calls.size(), 3u);

    // A new run remembers the last check.
    driver_->calls.clear();
    clock_->advance(Updater::checkInterval / 2);
    // Half an interval has passed since the last check. This updater is new and can know that time
    // only from the shared defaults; the other half makes the check due, without a new question.
    makeUpdater(feed, key_)->start();
    settle();
    EXPECT_TRUE(driver_->calls.empty());
    clock_->advance(Updater::checkInterval / 2);
    settle();
    EXPECT_EQ(driver_->calls, std::vector<std::string>{"found 1.2 (scheduled)"});
}

}  // namespace
}  // namespace vintrel::system
