#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;
struct _XImage;

// The shared X display as the server engine sees it: its pixels (MIT-SHM when the server has
// it), its change hints (DAMAGE) and synthetic input (XTEST). One connection of its own, used
// by one thread at a time.
class CX11Desktop
{
public:
    CX11Desktop() = default;
    ~CX11Desktop();
    CX11Desktop(const CX11Desktop &) = delete;
    CX11Desktop &operator=(const CX11Desktop &) = delete;

    // The display of $DISPLAY; false with the reason when it cannot be shared (no display, no
    // XTEST, not 32 bits per pixel).
    bool open(std::string *error);
    void close();

    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }
    // Where the 8-bit channels sit in a 32-bit pixel.
    int redShift() const { return m_nRedShift; }
    int greenShift() const { return m_nGreenShift; }
    int blueShift() const { return m_nBlueShift; }
    int connectionFd() const;

    // Reads the whole screen; false when the server refused.
    bool grab();
    const uint8_t *pixels() const;
    int bytesPerLine() const;

    // Asks the display to report changes; false when it cannot.
    bool watchChanges();
    bool watchesChanges() const { return m_nDamage != 0; }
    // Handles the events that came; true when a change was reported since the last call.
    bool takeChangeHint();

    // The pointer at (x, y) with the buttons of the mask (bit 0 the first button) down.
    void pointer(int x, int y, int buttonMask);
    // A key by its X keysym; false when the keyboard has no key for it.
    bool key(bool down, uint32_t keysym);

private:
    bool attachShm();
    void detachShm();

    _XDisplay *m_pDisplay = nullptr;
    unsigned long m_nRoot = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRedShift = 16;
    int m_nGreenShift = 8;
    int m_nBlueShift = 0;
    _XImage *m_pImage = nullptr;
    bool m_bShm = false;
    void *m_pShmInfo = nullptr;
    unsigned long m_nDamage = 0;
    int m_nDamageEventBase = 0;
    int m_nButtons = 0;
};
