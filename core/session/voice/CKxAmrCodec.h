#pragma once

#include "runtime/KxCore2Global.h"

#include <QObject>
#include <QString>

// Recordings (raw 16-bit mono samples at 8000 Hz, no header) to AMR-NB files (RFC 4867,
// mode 4.75 kbit/s, 13 bytes a frame).
class KXCORE2_EXPORT CKxAmrEncoder : public QObject
{
    Q_OBJECT
public:
    explicit CKxAmrEncoder(QObject *parent = nullptr);
    ~CKxAmrEncoder() override;

    // Replaces amrPath; a last block shorter than 20 ms is padded with silence. False when a
    // file cannot be opened (nothing is written then).
    static bool AmrEncode(const QString &wavPath, const QString &amrPath);
};

// AMR-NB files to WAV files (44-byte header, 16-bit mono PCM at 8000 Hz).
class KXCORE2_EXPORT CKxAmrDecoder : public QObject
{
    Q_OBJECT
public:
    static constexpr int WAV_HEADER_SIZE = 44;

    explicit CKxAmrDecoder(QObject *parent = nullptr);
    ~CKxAmrDecoder() override;

    // Replaces wavPath. False when a file cannot be opened.
    static bool AmrDecode(const QString &amrPath, const QString &wavPath);
};
