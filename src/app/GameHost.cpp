/*
 * Builds and tears down one run of the game. open() creates the store, device, random source and
 * assets, then the engine and the parts that answer through its task queue, and publishes them as
 * plain pointers in Services while the GameHost keeps ownership. close() undoes this, and open()
 * begins with it, so a repeated open() starts from nothing. A local server is only noted during
 * open(); startLocalServer() launches it later, and its address arrives through the engine's task
 * queue.
 */
#include "app/GameHost.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <chrono>
#include <random>
#include <thread>

#include "account/AccountManager.h"
#include "app/ServerChoice.h"
#include "engine/LaunchOptions.h"
#include "engine/MemoryStore.h"
#include "engine/Persistent.h"
#include "engine/Random.h"
#include "engine/SceneFile.h"
#include "engine/Services.h"
#include "platform/ads/LocalAds.h"
#include "platform/device/DesktopDevice.h"
#include "platform/device/Reachability.h"
#include "platform/images/SdlImageDecoder.h"
#include "platform/resources/FileAssetSource.h"
#include "platform/net/CurlHttp.h"
#include "platform/notify/RecordingNotifications.h"
#include "platform/server/LocalServer.h"
#include "platform/store/OpenStore.h"
#include "platform/text/IcuTextPattern.h"
#include "state/Config.h"
#include "state/Settings.h"

namespace tw {

GameHost::GameHost() = default;

GameHost::~GameHost() { close(); }

bool checkSceneFiles(const std::string& sceneDir, const std::string& first, std::string& error) {
    const FileAssetSource scenes(sceneDir);
    for (const char* name : {"Title", "Main", "Battle"}) {
        bool exists =
            std::filesystem::exists(std::filesystem::path(sceneDir) / (std::string(name) + ".json"));
        // A missing file is an error only for the scene to be opened first. With first "Battle"
        // and only Title.json present, Main is skipped, but Battle is still read so that its
        // absence is reported.
        if (!exists && name != first) continue;
        SceneData d;
        if (!readSceneData(scenes, name, d, error)) return false;
    }
    // The loop above has already read `first` when it is one of the three names; another name is
    // read here.
    if (first != "Title" && first != "Main" && first != "Battle") {
        SceneData d;
        if (!readSceneData(scenes, first, d, error)) return false;
    }
    return true;
}

bool GameHost::open(const HostConfig& config, Renderer& renderer, AudioOut& audio, std::string& error) {
    close();
    // Forgets a "local" choice of an earlier run, which startLocalServer() would otherwise still
    // act on.
    _config = HostConfig{};
    if (config.memoryStore) {
        _store = std::make_unique<MemoryStore>();
        // The memory store has no file, but the device, LaunchOptions and the local server's
        // folder are still given a path.
        _dataDir = (std::filesystem::temp_directory_path() / "twinline-memory").string();
    } else {
        StoreOpenResult r = openPlayerStore(config.dataDirFlag);
        if (!r) {
            error = r.error;
            return false;
        }
        // Taken before the move on the next line empties r.store. A result that succeeded without
        // a store leaves the folder empty.
        _dataDir = r.store ? r.store->file().parent_path().string() : "";
        _store = std::move(r.store);
    }
    LaunchOptions::language = config.lang;
    LaunchOptions::dataDir = _dataDir;
    _device = std::make_unique<DesktopDevice>(_dataDir);
    // The test is whether a seed was given, not its value, so a seed of 0 is used as it stands.
    _random = std::make_unique<Random>(config.seed ? *config.seed : std::random_device{}());
    Services::store = _store.get();
    Services::device = _device.get();
    Services::random = _random.get();
    _assets = std::make_unique<FileAssetSource>(config.assetDir);
    Services::assets = _assets.get();
    Config::resetInMemoryState();
    // Must come before installLocalAds() below, which takes its options from the settings.
    Settings::load(*_assets);

    EngineConfig ec;
    ec.scenes = std::make_shared<FileAssetSource>(config.sceneDir);
    ec.width = config.width;
    ec.height = config.height;
    _engine = std::make_unique<Engine>(ec, renderer, audio);
    Services::scenes = _engine.get();
    // The HTTP client and the image decoder are given the engine's task queue, so the engine has
    // to exist first.
    _http = std::make_unique<CurlHttp>(_engine->tasks());
    Services::http = _http.get();
    _images = std::make_unique<SdlImageDecoder>(_engine->tasks(), config.library);
    Services::images = _images.get();
    _patterns = std::make_unique<IcuTextPattern>();
    Services::patterns = _patterns.get();
    if (config.makeNotifications) _notifications = config.makeNotifications();
    // Covers both a config without a factory and a factory that returned nothing. _recording only
    // points at the object that _notifications owns, and stays null with another service.
    if (!_notifications) {
        auto recording = std::make_unique<RecordingNotifications>();
        _recording = recording.get();
        _notifications = std::move(recording);
    }
    Services::notifications = _notifications.get();
    // Game code copes with a missing service and logs it; a real run must never start so.
    if (auto missing = Services::missing(); !missing.empty()) {
        std::string names;
        for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
        error = "services not wired: " + names;
        close();
        return false;
    }
    // The desktop's stand-ins for the two rewarded-video services.
    installLocalAds(LocalAdsOptions::fromSettings(Settings::all()));
    Engine* eng = _engine.get();
    _device->setOnQuit([eng] { eng->quit(0); });
    _device->setOnline(config.online);
    // After the settings are loaded: the build's apiURL is one of the choices.
    HostConfig chosen = config;
    // From here the choice is settled: "none", "local", an address, or whatever fallback the
    // config gave.
    chosen.server = chooseServer(config.server, config.serverFallback);
    _useServer(chosen);
    return true;
}

void GameHost::_useServer(const HostConfig& config) {
    if (config.server != "local") {
        // "none" leaves the address empty: every account request fails as offline.
        const std::string url = config.server == "none" ? "" : config.server;
        AccountManager::useServer(url);
        _device->setGameServerOnLoopback(isLoopbackUrl(url));
        return;
    }
    AccountManager::useServer("");  // offline until the server answers
    // Only the "local" choice is kept; startLocalServer() reads the server name and the number of
    // bots from it.
    _config = config;
}

void GameHost::startLocalServer() {
    // close() leaves _config as it is, so the engine check is what turns away a call after
    // close(). An existing _localServer turns away a second call.
    if (!_engine || _config.server != "local" || _localServer) return;
    LocalServerConfig lc;
    lc.dataDir = (std::filesystem::path(_dataDir) / "server").string();
    lc.seedBots = _config.localServerBots;
    _localServer = std::make_unique<LocalServer>();
    // The callback captures these two pointers instead of the host; close() destroys the local
    // server before either of them.
    DesktopDevice* device = _device.get();
    TaskQueue* tasks = &_engine->tasks();
    // The address comes through the task queue, on the main thread.
    _localServer->start(lc, [device, tasks](const std::string& url) {
        // With no address nothing is posted, and the account stays offline as _useServer() left
        // it.
        if (url.empty()) return;
        tasks->post([device, url] {
            device->setGameServerOnLoopback(true);
            AccountManager::useServer(url);
        });
    });
}

bool GameHost::loadScene(const std::string& name, std::string& error) {
    return _engine->loadSceneNow(name, error);
}

bool GameHost::quitRequested() const {
    return (_engine && _engine->quitRequested()) || (_device && _device->quitRequested());
}

void GameHost::_flushProgress() {
    AccountManager* am = AccountManager::instance;
    if (!am || !_http) return;
    am->flushProgress();
    // Best effort: the quit waits for the answer at most this long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // No frames run during close(), so the loop runs the task queue itself; otherwise the answers
    // would wait there and the count would not fall. It ends early once nothing is in flight.
    while (am->requestsInFlight() > 0 && std::chrono::steady_clock::now() < until) {
        _engine->tasks().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Also runs from the destructor, at the top of open() and after a failed open(). Without an engine
// the first block is skipped, and the resets below do nothing to empty pointers.
void GameHost::close() {
    if (_engine) {
        _flushProgress();
        // Stop the worker first: no answer may reach a scene that is being torn down.
        if (_http) _http->shutdown();
        if (_images) _images->shutdown();
        // The server's answer to start-up may still be posted while the engine is there.
        _localServer.reset();
        // The engine goes while the other services are still published, so scenes being torn down
        // can still reach the store and the device.
        _engine.reset();
        // Objects that outlive scenes do not outlive the run.
        Persistent::clear();
        uninstallLocalAds();
    }
    // The objects still alive leave Services before they are destroyed, so a lookup there gives
    // null and not a dangling pointer.
    Services::scenes = nullptr;
    Services::http = nullptr;
    Services::images = nullptr;
    Services::patterns = nullptr;
    _images.reset();
    _patterns.reset();
    Services::notifications = nullptr;
    _http.reset();
    _recording = nullptr;
    _notifications.reset();
    _localServer.reset();
    AccountManager::clearServerOverride();
    Services::random = nullptr;
    Services::device = nullptr;
    Services::store = nullptr;
    Services::assets = nullptr;
    _assets.reset();
    _random.reset();
    _device.reset();
    _store.reset();
}

}  // namespace tw
