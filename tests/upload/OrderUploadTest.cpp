/*
 * Drives the whole order flow as a user would. It uses the real order dialogs and skins in the
 * toolkit's modal group, clicks and key presses through the toolkit's dispatch, a clock the test
 * sets by hand, and a shop played by a loopback server. Hooks replace the avatar, the package
 * number and the system opener: takeLiveFigure hands over liveParts and counts calls, the number
 * is always 4217, and the opener is a program that records its argv. Each test runs in a temporary
 * directory whose Documents folder holds a small library. The order writes its package there and
 * must leave only the library. The worker's result reaches the dialogs only through
 * uploadFrameTick.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "OrderFixtures.h"
#include "ScopedEnv.h"
#include "ScopedFileSizeLimit.h"
#include "MissingTool.h"
#include "TempDir.h"
#include "shell/DesktopServices.h"
#include "upload/HttpClient.h"
#include "upload/OrderUpload.h"
#include "upload/ShopAddress.h"
#include "upload/UploadDialog1.h"
#include "upload/UploadDialog2.h"
#include "widgets/Clock.h"
#include "widgets/SDialog.h"
#include "widgets/Effects.h"
#include "widgets/KeyDispatch.h"
#include "widgets/SWidgets.h"
#include "widgets/Skins.h"

namespace {

// The figure the user is dressing, as the avatar would hand it over.
std::vector<OrderPart> liveParts;
// The zero-body flag handed over with the parts.
bool liveZeroBody = false;
// Counts hand-overs, so a test can show that a blocked second order never asked for the figure.
int sourceCalls = 0;
// The thread that last asked for the figure, compared with the test's own thread.
std::thread::id sourceThread;

// Copies liveParts, so a test can edit liveParts after an order starts and check that the order
// kept its own copy.
void takeLiveFigure(OrderFigure& figure) {
    ++sourceCalls;
    sourceThread = std::this_thread::get_id();
    figure.parts = liveParts;
    figure.zeroBody = liveZeroBody;
}

// The time the toolkit's clock reports; tests set it to step the shop-wait timer.
long clockNow = 1000000;
long testClock() {
    return clockNow;
}

// A fixed number, so every package is named Quibli_004217.
int fixedPackageNumber() {
    return 4217;
}

// Polls every 5 ms, and gives up with false after 30 seconds instead of hanging.
bool waitFor(const std::function<bool()>& done) {
    // Generous: an order of the tiny figure takes milliseconds, even under
    // a sanitizer; this only stops a broken test from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// One animator step per round. The tests run 12 steps so that a fade in or out has finished before
// opacity is checked.
void runSteps(int n) {
    for (int i = 0; i < n; ++i)
        runAnimators();
}

// A press and release in the middle of the widget, through the toolkit's
// pointer dispatch.
void clickOn(const SCore* widget) {
    const int x = widget->pixelX() + widget->pixelWidth() / 2;
    const int y = widget->pixelY() + widget->pixelHeight() / 2;
    mouseDown(x, y);
    mouseUp(x, y);
}

// Maps each name to its bytes, or to "<directory>" for a directory, so a blocking directory shows
// up in comparisons.
std::map<std::string, std::string> folderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] =
            entry.is_regular_file() ? readFileBytes(entry.path().string()) : std::string("<directory>");
    return contents;
}

// Compares the name, vertices, triangles and the texture's size and bytes. The byte count comes
// from a alone, but std::equal is only reached once both textures have the same width, height and
// channel count.
bool samePart(const OrderPart& a, const OrderPart& b) {
    const Bitmap& s = a.texture;
    const Bitmap& t = b.texture;
    const size_t bytes = size_t(s.getWidth()) * s.getHeight() * s.channels();
    return a.name == b.name && a.mesh.vertices == b.mesh.vertices && a.mesh.triangles == b.mesh.triangles &&
           s.getWidth() == t.getWidth() && s.getHeight() == t.getHeight() && s.channels() == t.channels() &&
           std::equal(s.getData(), s.getData() + bytes, t.getData());
}

// A shop that listens but is never meant to be reached: whether anything
// connected can be asked afterwards.
class ListeningSocket {
public:
    // The zeroed address leaves port 0, so the kernel picks a free loopback port, which
    // getsockname reads back.
    ListeningSocket() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Backlog of 4. Connections are never accepted; they only wait in the queue.
        listen(fd, 4);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        listenPort = ntohs(address.sin_port);
    }
    ~ListeningSocket() { close(fd); }
    std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(listenPort); }
    // A poll with zero timeout: a listening socket is readable while a connection waits to be
    // accepted, so true means something connected.
    bool wasContacted() const {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

private:
    int fd = -1;
    int listenPort = 0;
};

// Library files that must survive every order. The face texture contains a NUL byte, so its length
// of 19 is given explicitly.
const std::map<std::string, std::string> kLibrary = {
    {"face_list", "1\n"},
    {"face_1_texture.bmp", std::string("QB\0\1 scrambled face", 19)},
};

}  // namespace

// The program's order dialogs in the "modal" group as the main screen builds
// them, the real skins, a library in Documents/ and a shop on 127.0.0.1.
class OrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // From here on, relative paths such as "Documents" resolve inside the temporary directory.
        inDir = std::make_unique<ScopedChdir>(dir.path());
        mkdir("Documents", 0700);
        for (const auto& file : kLibrary)
            writeFileBytes("Documents/" + file.first, file.second);
        setSkinFolder(QUIBLI_SOURCE_DIR "/Resources/");
        resetToolkitForTesting();
        setScreenSize(704, 576);
        // Earlier tests move clockNow, so it is reset for each test.
        clockNow = 1000000;
        setClockSource(testClock);
        alert = std::make_unique<SDialog>();
        second = std::make_unique<UploadDialog2>();
        first = std::make_unique<UploadDialog1>();
        // All three dialogs start hidden, with opacity 0, in the modal group.
        for (SCore* dialog : {static_cast<SCore*>(alert.get()), static_cast<SCore*>(second.get()),
                              static_cast<SCore*>(first.get())}) {
            dialog->opacity = 0;
            modalGroup()->add(dialog);
        }
        // This hand-over is also where leftover package files in Documents are removed, as the
        // leftover test relies on.
        setUploadWidgets(first.get(), second.get(), alert.get());
        liveParts = tinyFigure();
        liveZeroBody = false;
        sourceCalls = 0;
        setOrderFigureSource(takeLiveFigure);
        setPackageNumberSource(fixedPackageNumber);
        // Links the program opens go to a recorder. It writes its argv, each entry followed by
        // NUL, to the file named by QUIBLI_ARGV_RECORD.
        setSystemOpenerProgram(ARGV_RECORDER);
    }

    void TearDown() override {
        // No worker may still be writing into Documents when the directory goes away.
        EXPECT_TRUE(waitFor([] { return !isOrderProcedureRunning(); }));
        // Takes any result the worker left for the dialogs, so that clearUploadFailed leaves the
        // next test a clean flag.
        uploadFrameTick();
        clearUploadFailed();
        setUploadWidgets(nullptr, nullptr, nullptr);
        setOrderFigureSource(nullptr);
        setPackageNumberSource(nullptr);
        setSystemOpenerProgram(nullptr);
        setReplyTimeoutMs(kDefaultReplyTimeoutMs);
        setClockSource(nullptr);
        resetToolkitForTesting();
        setSkinFolder("");
        // Leaves the temporary directory before dir is destroyed.
        inDir.reset();
    }

    // Opens dialog 1 as the main screen's upload button does and presses
    // its order button once it is shown.
    void order(bool zeroBody, const char* size = nullptr) {
        openOrderDialog(zeroBody);
        // Lets dialog 1 fade in before it is clicked.
        runSteps(12);
        if (size)
            clickOn(first->sizeItem(size));
        clickOn(&first->uploadButton);
        runSteps(12);
    }

    void awaitProcedureEnd() { ASSERT_TRUE(waitFor([] { return !isOrderProcedureRunning(); })); }

    // Documents must hold exactly the library plus extra: the scene, the textures and the archive
    // must all be gone.
    void expectOnlyLibraryIn(const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> expected = kLibrary;
        expected.insert(extra.begin(), extra.end());
        EXPECT_EQ(folderContents("Documents"), expected);
    }

    // Checks the screen after uploadFrameTick has delivered a failure: only the alert shows, with
    // the failure message. Fading the alert out leaves the next case with all three dialogs
    // hidden.
    void expectFailureAlert() {
        runSteps(12);
        EXPECT_EQ(alert->opacity, 1);
        EXPECT_EQ(alert->content.normalBitmap, loadNamedBitmap("upload_mess_failed"));
        EXPECT_EQ(first->opacity, 0);
        EXPECT_EQ(second->opacity, 0);
        addAnimator(alert.get(), fadeOut, true);
        runSteps(12);
    }

    TempDir dir;
    std::unique_ptr<ScopedChdir> inDir;
    std::unique_ptr<SDialog> alert;
    std::unique_ptr<UploadDialog2> second;
    std::unique_ptr<UploadDialog1> first;
};

// A zero body offers 2 and 3 inches and sends the size with a minus, such as "-2". A normal body
// offers 4 and 6 and sends the size as it is. The dialog preselects the smallest size shown. The
// chosen item is not sensible while the others are, so only another size can be clicked. The
// server checks the form value it receives.
TEST_F(OrderTest, BodyZeroOrdersSmallSizesWithAMinus) {
    struct Case {
        bool zeroBody;
        const char* click;  // null: keep the size the dialog chose
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
        const char* chosen;
        const char* formValue;
    };
    const Case cases[] = {
        {true, nullptr, {"2", "3"}, {"4", "6"}, "2", "-2"},
        {true, "3", {"2", "3"}, {"4", "6"}, "3", "-3"},
        {false, nullptr, {"4", "6"}, {"2", "3"}, "4", "4"},
        {false, "6", {"4", "6"}, {"2", "3"}, "6", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formValue);
        LoopbackHttpServer::Options options;
        options.scenario = "ok_with_id";
        options.identifier = c.formValue;
        options.saveFileTo = dir.file("received.zip");
        LoopbackHttpServer shop(options);
        ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
        liveZeroBody = c.zeroBody;

        openOrderDialog(c.zeroBody);
        runSteps(12);
        for (const char* name : c.shown)
            EXPECT_EQ(first->sizeItem(name)->opacity, 1) << name;
        for (const char* name : c.hidden)
            EXPECT_EQ(first->sizeItem(name)->opacity, 0) << name;
        if (c.click)
            clickOn(first->sizeItem(c.click));
        for (SWidget& item : first->sizeItems) {
            const bool isChosen = item.name == c.chosen;
            EXPECT_EQ(first->sizeMenu.isSelected(&item), isChosen) << item.name;
            EXPECT_EQ(item.isSensible, !isChosen) << item.name;
        }
        clickOn(&first->uploadButton);
        awaitProcedureEnd();
        EXPECT_EQ(shop.verdict(), "CHECK ok");
        EXPECT_FALSE(hasUploadFailed());
        // A successful upload leaves dialog 2 waiting for the shop; it is faded out before the
        // next case.
        EXPECT_EQ(second->state, UploadDialog2::kWaiting);
        runSteps(12);
        addAnimator(second.get(), fadeOut, true);
        runSteps(12);
    }
}

TEST_F(OrderTest, ReceivedPackageReadsInRealReaders) {
    LoopbackHttpServer::Options options;
    options.scenario = "ok_with_id";
    options.identifier = "4";
    options.saveFileTo = dir.file("received.zip");
    LoopbackHttpServer shop(options);
    ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
    order(false);
    awaitProcedureEnd();
    ASSERT_EQ(shop.verdict(), "CHECK ok");

    std::map<std::string, ZipEntry> entries;
    ASSERT_TRUE(readZip(dir.file("received.zip"), entries));
    std::set<std::string> names;
    for (const auto& entry : entries)
        names.insert(entry.first);
    // One scene and one texture for each part of the three-part tiny figure, all named after 4217.
    const std::set<std::string> expected = {"Quibli_004217.wrl", "Quibli_004217_0.jpg", "Quibli_004217_1.jpg",
                                            "Quibli_004217_2.jpg"};
    ASSERT_EQ(names, expected);
    const std::string unpacked = dir.file("unpacked");
    mkdir(unpacked.c_str(), 0700);
    for (const auto& entry : entries)
        writeFileBytes(unpacked + "/" + entry.first, entry.second.bytes);

    std::string scene;
    const int status = runForOutput({"tovrmlx3d", unpacked + "/Quibli_004217.wrl"}, scene);
    if (status == kNotRun)
        SKIP_FOR_MISSING_TOOL("tovrmlx3d (Debian package view3dscene) is not installed");
    ASSERT_EQ(status, 0) << scene;
    // Each part becomes one Shape whose texture file is named exactly once, and each JPEG decodes
    // to its own part's texture size.
    EXPECT_EQ(countOf(scene, "Shape {"), liveParts.size()) << scene;
    for (size_t i = 0; i < liveParts.size(); ++i) {
        SCOPED_TRACE(liveParts[i].name);
        const std::string texture = textureFileName("Quibli_004217", int(i));
        EXPECT_EQ(countOf(scene, "\"" + texture + "\""), 1u) << scene;
        int width = 0, height = 0;
        std::string problem;
        ASSERT_TRUE(decodeJpegSize(unpacked + "/" + texture, width, height, problem)) << problem;
        EXPECT_EQ(width, liveParts[i].texture.getWidth());
        EXPECT_EQ(height, liveParts[i].texture.getHeight());
    }
    // The package files are gone after the upload, and the shop page URL carries the form
    // identifier and the ID from the reply.
    expectOnlyLibraryIn();
    EXPECT_EQ(shopPageUrl(), "http://" + shop.hostAndPort() + "/SW/shop.php?identifier=4&identifier2=ab12");
}

TEST_F(OrderTest, ShopButtonOpensShopPageAfterTheWait) {
    struct Case { const char* scenario; const char* identifier2; };
    const Case cases[] = {{"ok_with_id", "ab12"}, {"ok_without_id", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        LoopbackHttpServer::Options options;
        options.scenario = c.scenario;
        options.identifier = "6";
        options.saveFileTo = dir.file("received.zip");
        LoopbackHttpServer shop(options);
        ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
        order(false, "6");
        ASSERT_EQ(second->opacity, 1);
        awaitProcedureEnd();
        ASSERT_EQ(shop.verdict(), "CHECK ok");

        clockNow = 5000;  // the first waiting tick starts the wait
        uploadFrameTick();
        struct Step { long at; bool usable; };
        // Worked example: the wait starts at 5000, and the shop button is not usable at 5045 but
        // is at 5046, so the wait lasts 46 clock units. Until then the state stays kWaiting.
        const Step steps[] = {{5000, false}, {5030, false}, {5045, false}, {5046, true}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.at);
            clockNow = s.at;
            uploadFrameTick();
            EXPECT_EQ(second->shopButton.isSensible, s.usable);
            EXPECT_EQ(second->state, s.usable ? UploadDialog2::kDone : UploadDialog2::kWaiting);
        }
        EXPECT_EQ(second->message.normalBitmap, second->successMessage);

        const std::string record = dir.file("opened");
        // The recorder writes argv[0] and then the URL here, each followed by NUL.
        ScopedEnv recordTo("QUIBLI_ARGV_RECORD", record.c_str());
        clickOn(&second->shopButton);
        const std::string url =
            "http://" + shop.hostAndPort() + "/SW/shop.php?identifier=6&identifier2=" + c.identifier2;
        EXPECT_EQ(readFileBytes(record), std::string(ARGV_RECORDER) + '\0' + url + '\0');
        runSteps(12);
        // Opening the shop also closes dialog 2.
        EXPECT_EQ(second->opacity, 0);
        expectOnlyLibraryIn();
    }
}

// Each key does what its button does, in whichever order dialog is in
// front, and nothing while that button is not usable.
TEST_F(OrderTest, KeysWorkTheOrderDialogsLikeTheirButtons) {
    LoopbackHttpServer::Options options;
    options.scenario = "ok_with_id";
    options.identifier = "4";
    options.saveFileTo = dir.file("received.zip");
    LoopbackHttpServer shop(options);
    ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
    const std::string record = dir.file("opened");
    ScopedEnv recordTo("QUIBLI_ARGV_RECORD", record.c_str());

    // First dialog: Escape closes it, Enter orders the chosen size.
    openOrderDialog(false);
    runSteps(12);
    // pressKey returns true when a dialog handled the key.
    EXPECT_TRUE(pressKey(kKeyEscape));
    runSteps(12);
    EXPECT_EQ(first->opacity, 0);
    EXPECT_EQ(second->opacity, 0);
    EXPECT_FALSE(pressKey(kKeyEnter));  // nothing is open any more
    EXPECT_FALSE(isOrderProcedureRunning());

    openOrderDialog(false);
    runSteps(12);
    EXPECT_TRUE(pressKey(kKeyEnter));
    runSteps(12);
    EXPECT_EQ(first->opacity, 0);
    EXPECT_EQ(second->opacity, 1);
    awaitProcedureEnd();
    ASSERT_EQ(shop.verdict(), "CHECK ok");

    // Second dialog while the shop prepares the order: the shop button is
    // not usable, so Enter does nothing; once it is, Enter opens the shop.
    clockNow = 5000;
    uploadFrameTick();
    EXPECT_FALSE(pressKey(kKeyEnter));
    EXPECT_FALSE(std::filesystem::exists(record));
    // 46 units after the wait started: the first moment the button is usable, as in the
    // shop-button test.
    clockNow = 5046;
    uploadFrameTick();
    ASSERT_TRUE(second->shopButton.isSensible);
    EXPECT_TRUE(pressKey(kKeyEnter));
    EXPECT_EQ(readFileBytes(record), std::string(ARGV_RECORDER) + '\0' +
                                         "http://" + shop.hostAndPort() + "/SW/shop.php?identifier=4&identifier2=ab12" +
                                         '\0');
    runSteps(12);
    EXPECT_EQ(second->opacity, 0);

    // Escape closes the second dialog as its close button does.
    second->reset();
    second->opacity = 1;
    EXPECT_TRUE(pressKey(kKeyEscape));
    runSteps(12);
    EXPECT_EQ(second->opacity, 0);
}

TEST_F(OrderTest, FailingShopEndsInTheAlert) {
    struct Case { const char* what; const char* scenario; };  // scenario null: nobody listens
    const Case cases[] = {
        {"refused", nullptr},         {"silent", "never_answers"}, {"garbage", "garbage"},
        {"no marker", "no_ok"},       {"failure word", "ok_and_failed"}, {"hangs up", "close_at_once"},
    };
    // 300 ms keeps the silent and hanging-up cases short.
    setReplyTimeoutMs(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refused port is the address used when no server runs for the case.
        RefusingPort refusing;
        std::unique_ptr<LoopbackHttpServer> shop;
        std::string address = "127.0.0.1:" + std::to_string(refusing.port());
        if (c.scenario) {
            LoopbackHttpServer::Options options;
            options.scenario = c.scenario;
            options.identifier = "4";
            options.saveFileTo = dir.file("received.zip");
            shop = std::make_unique<LoopbackHttpServer>(options);
            address = shop->hostAndPort();
        }
        ScopedEnv env(kShopHostVariable, address.c_str());
        order(false);
        awaitProcedureEnd();
        // The procedure has ended, but the dialogs do not know it yet: the failure is still
        // pending and dialog 2 still shows kWaiting.
        EXPECT_TRUE(hasUploadFailed());
        EXPECT_EQ(shopPageUrl(), "");
        EXPECT_EQ(second->state, UploadDialog2::kWaiting);

        // The frame tick delivers the failure: the flag is cleared, dialog 2 goes back to
        // kUploading and the alert takes over.
        uploadFrameTick();
        EXPECT_FALSE(hasUploadFailed());
        EXPECT_EQ(second->state, UploadDialog2::kUploading);
        expectFailureAlert();
        expectOnlyLibraryIn();
        // A failed order must not change the figure the user is dressing.
        const std::vector<OrderPart> original = tinyFigure();
        ASSERT_EQ(liveParts.size(), original.size());
        for (size_t i = 0; i < original.size(); ++i)
            EXPECT_TRUE(samePart(liveParts[i], original[i])) << original[i].name;
    }
}

TEST_F(OrderTest, IncompletePackageIsNeverPosted) {
    struct Case { const char* what; bool withParts; const char* blocked; };
    const Case cases[] = {
        {"no parts", false, nullptr},
        {"scene blocked", true, "Quibli_004217.wrl"},
        {"texture blocked", true, "Quibli_004217_1.jpg"},
        {"archive blocked", true, "out_data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is meant to reach this socket: each case must fail before connecting.
        ListeningSocket shop;
        ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
        // With no parts the package itself fails; the other cases block one file of Quibli_004217
        // with a directory.
        liveParts = c.withParts ? tinyFigure() : std::vector<OrderPart>();
        std::map<std::string, std::string> blocked;
        if (c.blocked) {
            ASSERT_EQ(mkdir((std::string("Documents/") + c.blocked).c_str(), 0700), 0);
            blocked[c.blocked] = "<directory>";
        }
        order(false);
        awaitProcedureEnd();
        EXPECT_FALSE(shop.wasContacted());
        EXPECT_TRUE(hasUploadFailed());
        uploadFrameTick();
        expectFailureAlert();
        // The blocking directory stays while everything the order wrote is gone; the directory is
        // then removed so the next case starts clean.
        expectOnlyLibraryIn(blocked);
        if (c.blocked)
            rmdir((std::string("Documents/") + c.blocked).c_str());
    }
}

// A write that fails while the package or the archive is made (as on a full
// disk: here a file size limit cuts one of the files by its last byte) ends
// in the failure alert, and nothing reaches the shop.
TEST_F(OrderTest, FailedWriteIsNeverPosted) {
    // Builds the package once, outside Documents, to learn the size of every file the order
    // writes, the archive included.
    TempDir whole;
    std::vector<std::string> paths;
    std::string reason;
    ASSERT_TRUE(writePackageFiles(tinyFigure(), 4, whole.path() + "/", "Quibli_004217", paths, reason)) << reason;
    ASSERT_TRUE(zipPackage(paths, whole.file("out_data"), reason)) << reason;
    paths.push_back(whole.file("out_data"));
    for (const std::string& path : paths) {
        const size_t size = readFileBytes(path).size();
        SCOPED_TRACE(path.substr(path.rfind('/') + 1) + " cut to " + std::to_string(size - 1) + " bytes");
        ListeningSocket shop;
        ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
        {
            // One byte below this file's size, so writing it fails, and any larger file hits the
            // limit too. The order runs and ends inside the block, so the limit is lifted before
            // the checks.
            ScopedFileSizeLimit limit(size - 1);
            order(false);
            awaitProcedureEnd();
        }
        EXPECT_FALSE(shop.wasContacted());
        EXPECT_TRUE(hasUploadFailed());
        uploadFrameTick();
        expectFailureAlert();
        expectOnlyLibraryIn();
    }
}

// An order killed while it wrote or posted its package leaves its files;
// they go at the next start and with the next order, whatever their number.
TEST_F(OrderTest, LeftoverPackageFilesGoAtStartAndWithTheNextOrder) {
    // Leftovers with another number, including a two-digit texture index and both archive names.
    const std::map<std::string, std::string> leftovers = {
        {"Quibli_012345.wrl", "#VRML V2.0 utf8\n"}, {"Quibli_012345_0.jpg", "\xff\xd8"},
        {"Quibli_012345_11.jpg", "\xff\xd8"},      {"out_data", "PK"},
        {"out.zip", "PK"},
    };
    // Not the package's: a face of the library and files of the user's.
    const std::map<std::string, std::string> others = {
        {"Quibli_01234.wrl", "five digits"}, {"Quibli_012345_0.jpeg", "another ending"}, {"notes.txt", "mine"}};
    auto leave = [&] {
        for (const auto* files : {&leftovers, &others})
            for (const auto& file : *files)
                writeFileBytes("Documents/" + file.first, file.second);
    };
    leave();
    // The leftovers must go and the user's files must stay.
    setUploadWidgets(first.get(), second.get(), alert.get());  // as the main screen does at start-up
    expectOnlyLibraryIn(others);

    leave();
    // An empty figure makes the package fail, and the failed order must also clear the leftovers.
    liveParts.clear();  // fails before posting: no shop is needed
    order(false);
    awaitProcedureEnd();
    uploadFrameTick();
    expectFailureAlert();
    expectOnlyLibraryIn(others);
}

// Closing dialog 2 releases the worker slot, but the procedure goes on
// writing Documents/; a second order then would write the same files.
TEST_F(OrderTest, NewOrderWaitsForTheRunningProcedure) {
    // 3000 ms keeps the first order running, waiting on the silent shop, while the second order is
    // tried.
    setReplyTimeoutMs(3000);
    LoopbackHttpServer::Options options;
    options.scenario = "never_answers";
    options.identifier = "4";
    options.saveFileTo = dir.file("received.zip");
    LoopbackHttpServer shop(options);
    ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
    order(false);
    ASSERT_EQ(second->opacity, 1);
    clickOn(&second->closeButton);
    // The worker slot is free, yet the procedure still runs.
    EXPECT_FALSE(isUploadRunning());
    ASSERT_TRUE(isOrderProcedureRunning());
    runSteps(12);
    EXPECT_EQ(second->opacity, 0);

    openOrderDialog(false);
    runSteps(12);
    // The frame tick updates the order button, which stays not sensible while the procedure runs.
    uploadFrameTick();
    EXPECT_FALSE(first->uploadButton.isSensible);
    clickOn(&first->uploadButton);
    runSteps(12);
    // The click did nothing: the figure was not asked for again and dialog 2 did not open.
    EXPECT_EQ(sourceCalls, 1);
    EXPECT_EQ(first->opacity, 1);
    EXPECT_EQ(second->opacity, 0);

    awaitProcedureEnd();
    uploadFrameTick();
    // Once the procedure has ended, the next frame tick makes ordering possible again.
    EXPECT_TRUE(first->uploadButton.isSensible);
    // The silent shop still ends in the alert, though dialog 2 was closed.
    expectFailureAlert();
    expectOnlyLibraryIn();
}

// The worker builds the package from the figure as it was when the order
// started, while the user goes on dressing the figure.
TEST_F(OrderTest, WorkerGetsItsOwnCopyOfTheFigure) {
    LoopbackHttpServer::Options options;
    options.scenario = "ok_with_id";
    options.identifier = "4";
    options.saveFileTo = dir.file("received.zip");
    LoopbackHttpServer shop(options);
    ScopedEnv env(kShopHostVariable, shop.hostAndPort().c_str());
    const std::vector<OrderPart> ordered = tinyFigure();
    order(false);
    // The figure is taken once, on the test's thread, when the order starts.
    EXPECT_EQ(sourceCalls, 1);
    EXPECT_EQ(sourceThread, std::this_thread::get_id());
    // Every part is changed after the order began: a new 3x2 texture, moved vertices and no
    // triangles.
    for (OrderPart& part : liveParts) {
        part.texture = makeNoise(3, 2, false);
        Mesh::translate(part.mesh.vertices, Point(5, 5, 5));
        part.mesh.triangles.clear();
    }
    awaitProcedureEnd();
    ASSERT_EQ(shop.verdict(), "CHECK ok");

    std::map<std::string, ZipEntry> entries;
    ASSERT_TRUE(readZip(dir.file("received.zip"), entries));
    // Each received texture still has the size of the figure as ordered, not as edited.
    for (size_t i = 0; i < ordered.size(); ++i) {
        SCOPED_TRACE(ordered[i].name);
        const std::string texture = textureFileName("Quibli_004217", int(i));
        ASSERT_EQ(entries.count(texture), 1u);
        writeFileBytes(dir.file(texture), entries[texture].bytes);
        int width = 0, height = 0;
        std::string problem;
        ASSERT_TRUE(decodeJpegSize(dir.file(texture), width, height, problem)) << problem;
        EXPECT_EQ(width, ordered[i].texture.getWidth());
        EXPECT_EQ(height, ordered[i].texture.getHeight());
    }
}

TEST_F(OrderTest, ProgressBarBouncesInsideItsBackground) {
    struct Case { int tick; int barX; };
    // From 0 moving right: clamped to 5, right end 195, back to 5.
    const Case cases[] = {{1, 65}, {2, 67}, {95, 253}, {96, 255}, {97, 253}, {191, 65}, {192, 65}, {193, 67}};
    // Starts the bar from its first position, with the sending message.
    second->reset();
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        // Each tick moves the bar 2 pixels. It goes from 65 after tick 1 to 255 after tick 96,
        // comes back to 65 at tick 191, stays there one more tick and then moves right again.
        for (; done < c.tick; ++done)
            second->tick();
        EXPECT_EQ(second->progressBar.pixelX() - second->pixelX(), c.barX);
        EXPECT_EQ(second->progressBar.pixelWidth(), 20);
        EXPECT_EQ(second->message.normalBitmap, second->sendingMessage);
    }
}

TEST_F(OrderTest, WaitingBarFillsTheBackgroundFromItsLeftEdge) {
    second->reset();
    second->state = UploadDialog2::kWaiting;
    second->tick();  // the wait starts now
    // 23 is half of the 46-unit wait, so the bar must fill half of the background width.
    clockNow += 23;
    // Half the wait has passed: the bar holds half the background, tick
    // after tick, fully opaque.
    for (int i = 0; i < 150; ++i) {
        second->tick();
        ASSERT_EQ(second->progressBar.opacity, 1);
        ASSERT_EQ(second->progressBar.pixelWidth(), second->progressBackground.pixelWidth() / 2);
    }
    EXPECT_EQ(second->progressBar.pixelX(), second->progressBackground.pixelX());
    EXPECT_EQ(second->progressBar.pixelY(), second->progressBackground.pixelY());
    EXPECT_EQ(second->progressBar.pixelHeight(), second->progressBackground.pixelHeight());
    EXPECT_EQ(second->message.normalBitmap, second->waitingMessage);
    EXPECT_FALSE(second->shopButton.isSensible);
    // reset brings back the sending bar, 20 pixels wide and fully opaque.
    second->reset();
    EXPECT_EQ(second->progressBar.pixelWidth(), 20);
    EXPECT_EQ(second->progressBar.opacity, 1);
}
