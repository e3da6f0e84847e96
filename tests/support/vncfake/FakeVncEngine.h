#pragma once

// A remote-help engine for tests: one library with the server's and the viewer's entry points,
// which records every call with its arguments and the block it was given, answers as a test
// sets it, and makes plain widgets for viewer windows. A test links it and hands its path to
// the engine binding; the binding's QLibrary then finds the library already loaded, so both see
// the same records.

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#if defined(KX_FAKE_VNC_LIBRARY)
#define KX_FAKE_VNC_EXPORT Q_DECL_EXPORT
#else
#define KX_FAKE_VNC_EXPORT Q_DECL_IMPORT
#endif

class QWidget;

namespace fakevnc {

struct Call
{
    QString name; // the entry point
    QStringList args; // its text and number arguments, as texts
    QByteArray block; // the block it was given or handed back
};

// Forgets the calls and windows and puts every answer and block back to its start.
KX_FAKE_VNC_EXPORT void reset();
KX_FAKE_VNC_EXPORT QList<Call> calls();
KX_FAKE_VNC_EXPORT QStringList callNames();
KX_FAKE_VNC_EXPORT int count(const QString &name);
// The calls of the entry points whose names start with the prefix.
KX_FAKE_VNC_EXPORT QList<Call> callsOf(const QString &name);

// The answer of an entry point that returns an int (0 unless set).
KX_FAKE_VNC_EXPORT void setResult(const QString &name, int result);
// VncViewerDll_NewConnection's answers in turn: true makes a window, false gives null; once
// they are used up every connection gets a window.
KX_FAKE_VNC_EXPORT void setConnectAnswers(const QList<bool> &answers);
// The client size of the windows it makes (640 x 480 at the start).
KX_FAKE_VNC_EXPORT void setDesktopSize(const QSize &size);
// VncViewerDll_CloseConnection throws instead of answering.
KX_FAKE_VNC_EXPORT void setCloseThrows(bool throws);

// The engine's blocks as they stand: at the start every byte holds a value of the engine's
// (byte i is 0x80 + i % 64), so a test sees which fields the program changed.
KX_FAKE_VNC_EXPORT QByteArray serverProperties();
KX_FAKE_VNC_EXPORT QByteArray pollProperties();
KX_FAKE_VNC_EXPORT QByteArray viewerOptions();
KX_FAKE_VNC_EXPORT QByteArray startBlock(int size);

// The windows made so far that still exist, the newest last.
KX_FAKE_VNC_EXPORT QList<QWidget *> windows();

} // namespace fakevnc
