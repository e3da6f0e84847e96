#pragma once

#include "runtime/KxCore2Global.h"

#include <QLibrary>

// The AMR-NB codec bound at run time from the platform's shared library; every call does
// nothing and answers 0 or null when the library or an entry point is missing.
class KXCORE2_EXPORT CKxAmrTool
{
public:
    CKxAmrTool();
    ~CKxAmrTool();
    CKxAmrTool(const CKxAmrTool &) = delete;
    CKxAmrTool &operator=(const CKxAmrTool &) = delete;

    bool isLoaded() const { return m_library.isLoaded(); }

    void *EncodeInit(int dtx);
    void EncodeExit(void *state);
    int Encode(void *state, int mode, char *speech, char *out, int forceSpeech);
    void *DecodeInit(int unused);
    void DecodeExit(void *state);
    void Decode(void *state, char *in, char *out, int bfi);

private:
    using EncInit = void *(*)(int);
    using EncExit = void (*)(void *);
    using EncEncode = int (*)(void *, int, const short *, unsigned char *, int);
    using DecInit = void *(*)();
    using DecExit = void (*)(void *);
    using DecDecode = void (*)(void *, const unsigned char *, short *, int);

    EncInit m_pEncoderInit = nullptr;
    EncExit m_pEncoderExit = nullptr;
    EncEncode m_pEncoderEncode = nullptr;
    DecInit m_pDecoderInit = nullptr;
    DecExit m_pDecoderExit = nullptr;
    DecDecode m_pDecoderDecode = nullptr;
    QLibrary m_library;
};
