#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/AssetRoot.h"
#include "engine/AudioOut.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"

namespace tw {

class KeyValueStore;
class DesktopDevice;
class Random;
class AssetSource;
class CurlHttp;
class ResourceLibrary;
class SdlImageDecoder;
class IcuTextPattern;
class RecordingNotifications;
class LocalServer;
class Notifications;

struct HostConfig {
    std::string dataDirFlag;   // as --data-dir gives it; empty: TWINLINE_DATA_DIR, then XDG
    bool memoryStore = false;  // keep nothing on disk (tests)
    std::optional<uint64_t> seed;
    int width = 1280, height = 720;
    std::string lang;
    std::string sceneDir = assetRoot() + "/scenes";
    ResourceLibrary* library = nullptr;  // where decoded downloads go; none: they fail
    // The game server asked for: "none", "local" (a twinline-server child on 127.0.0.1), a
    // base address, or "" to choose by the environment and the build's setting, else
    // serverFallback (ServerChoice).
    std::string server;
    std::string serverFallback = "none";
    std::optional<bool> online;  // forces the device's network state
    int localServerBots = 20;    // opponents seeded on the local server's first run
    std::string assetDir = assetRoot();  // the root of the asset source
    // The local-notification service of this run; empty: the recording one (headless, tests).
    std::function<std::unique_ptr<Notifications>()> makeNotifications;
};

// One run of the game: the store, the device, the random source, the assets, the engine, HTTP and
// notifications, wired into Services. open() and close() may repeat (the driver's "start").
class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // False with a message for the player (store cannot open, scene files malformed).
    bool open(const HostConfig& config, Renderer& renderer, AudioOut& audio, std::string& error);
    bool loadScene(const std::string& name, std::string& error);
    // Starts the local game server when the config asks for one; the runners call it once the
    // first frame is out, so that the title never waits for it. Later calls do nothing.
    void startLocalServer();
    void close();
    bool isOpen() const { return _engine != nullptr; }
    Engine& engine() { return *_engine; }
    KeyValueStore& store() { return *_store; }
    // The device asked to quit (the quit panel), or the engine stopped.
    bool quitRequested() const;
    const std::string& dataDir() const { return _dataDir; }
    DesktopDevice& device() { return *_device; }
    // The local game server of this run, or nullptr.
    LocalServer* localServer() { return _localServer.get(); }
    // The notification service when it is the recording one, else nullptr.
    RecordingNotifications* recordingNotifications() { return _recording; }

private:
    void _useServer(const HostConfig& config);
    // Sends progress the account's server copy lacks, waiting a moment for the answer.
    void _flushProgress();

    HostConfig _config;

    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<DesktopDevice> _device;
    std::unique_ptr<Random> _random;
    std::unique_ptr<AssetSource> _assets;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<CurlHttp> _http;  // answers through the engine's task queue
    std::unique_ptr<SdlImageDecoder> _images;  // answers through the engine's task queue
    std::unique_ptr<IcuTextPattern> _patterns;
    std::unique_ptr<LocalServer> _localServer;
    std::unique_ptr<Notifications> _notifications;
    RecordingNotifications* _recording = nullptr;
    std::string _dataDir;
};

// Structure check of the scene files the game loads by name (Title, Main, Battle) that
// exist in sceneDir; `first` must exist. False with a message naming the file and fault.
bool checkSceneFiles(const std::string& sceneDir, const std::string& first, std::string& error);

}  // namespace tw
