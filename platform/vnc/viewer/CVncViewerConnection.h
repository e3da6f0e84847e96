#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct _rfbClient;

// One viewer connection: libvncclient on a thread of its own, which reads the desktop into a
// picture that the window paints, and sends the window's input. The window's thread opens,
// feeds and closes it.
class CVncViewerConnection
{
public:
    struct Settings
    {
        std::string host; // the desktop's host, or the connection id through a repeater
        int port = 5900;
        std::string password;
        bool shared = true;
        bool viaRepeater = false;
        std::string repeaterHost;
        int repeaterPort = 5901;
        int timeoutSeconds = 20;
    };
    // Called on the connection's thread: a part of the picture changed, the desktop's size
    // changed, the connection ended.
    struct Listener
    {
        std::function<void(const QRect &)> changed;
        std::function<void(const QSize &)> resized;
        std::function<void()> ended;
    };

    explicit CVncViewerConnection(const Settings &settings);
    ~CVncViewerConnection();
    CVncViewerConnection(const CVncViewerConnection &) = delete;
    CVncViewerConnection &operator=(const CVncViewerConnection &) = delete;

    // Connects and waits until the desktop's size is known; false when the connection, the
    // password or the wait failed (the reason is logged).
    bool open(QSize *size);
    // Ends the connection and its thread; safe to call more than once.
    void close();
    // The listener receives from now on; set it before the first frame matters.
    void setListener(const Listener &listener);

    void sendPointer(int x, int y, int buttonMask);
    void sendKey(uint32_t keysym, bool down);

    // The picture under its lock.
    template <class F> void withFrame(F f) const
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        f(m_frame);
    }
    uint64_t frameSerial() const { return m_nSerial; }

    // The libvncclient hooks, on the connection's thread.
    bool allocateFrame(_rfbClient *client);
    void regionChanged(int x, int y, int w, int h);
    void updateFinished(_rfbClient *client);
    char *password() const;

private:
    void run();
    int connectSocket();
    void deliverInput(_rfbClient *client);
    void finishOpening(bool ok);

    Settings m_settings;
    std::thread m_thread;
    std::atomic<bool> m_bStop { false };
    int m_nSocket = -1; // a duplicate of the connection's socket, under m_stateLock
    int m_wakeFds[2] = { -1, -1 };

    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    enum class State { Opening, Open, Failed } m_state = State::Opening;
    Listener m_listener;

    mutable std::mutex m_frameLock;
    QImage m_frame;
    QRect m_dirty;
    std::atomic<uint64_t> m_nSerial { 0 };

    struct Input
    {
        bool pointer;
        int x, y, mask;
        uint32_t keysym;
        bool down;
    };
    std::mutex m_inputLock;
    std::deque<Input> m_input;
};
