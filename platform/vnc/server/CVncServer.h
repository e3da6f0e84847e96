#pragma once

#include "../VncEngineBlocks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CX11Desktop;
struct _rfbScreenInfo;

// The server engine: libvncserver over the shared X display. The entry points call it on the
// program's thread; one thread of its own serves the viewers, grabs the desktop and applies
// their input. Properties may be read and written while it serves.
class CVncServer
{
public:
    static CVncServer &instance();

    int init(void *instance);
    int create();
    void getProperties(void *block);
    void setProperties(const void *block);
    void getPollProperties(void *block);
    void setPollProperties(const void *block);
    int run();
    int listenForClient(const char *host, const char *id);
    int destroy();
    int authClientCount() const { return m_nAuthClients; }
    int unauthClientCount() const { return m_nUnauthClients; }

    // A viewer's input, on the serving thread.
    void handlePointer(int buttonMask, int x, int y);
    void handleKey(bool down, uint32_t keysym);

private:
    CVncServer();
    ~CVncServer();

    bool openListener(int port);
    void serve();
    void applyPendingChanges();
    void acceptViewer();
    void refresh();
    void countClients();
    void wake();

    mutable std::mutex m_lock;
    uint8_t m_properties[kxvnc::ServerPropertiesSize] = {};
    uint8_t m_poll[kxvnc::PollPropertiesSize] = {};
    bool m_bPasswordsChanged = false;
    std::vector<int> m_pendingViewers;

    bool m_bInitialised = false;
    std::unique_ptr<CX11Desktop> m_pDesktop;
    _rfbScreenInfo *m_pScreen = nullptr;
    std::vector<uint8_t> m_frame;
    int m_nListenFd = -1;
    int m_wakeFds[2] = { -1, -1 };
    std::thread m_thread;
    std::atomic<bool> m_bStop { false };
    std::atomic<bool> m_bRunning { false };
    std::atomic<bool> m_bInputAllowed { false };
    std::atomic<uint32_t> m_nInputReceived { 0 };
    std::atomic<uint32_t> m_nInputApplied { 0 };
    std::atomic<int> m_nAuthClients { 0 };
    std::atomic<int> m_nUnauthClients { 0 };

    // The serving thread's copies.
    char m_password[kxvnc::server::PasswordField + 1] = {};
    char m_secondPassword[kxvnc::server::PasswordField + 1] = {};
    char *m_passwordList[3] = {};
};
