/*
 * Forwards codec calls to function pointers looked up in a shared library at run time. The
 * constructor fills the pointers, each wrapper tests its own pointer before the call, and the
 * destructor unloads the library. A state from an init call must therefore be ended with the
 * matching exit call while this object lives.
 */
#include "session/voice/CKxAmrTool.h"

#include "session/voice/VoiceLog.h"

CKxAmrTool::CKxAmrTool()
    // The Debian package's run-time library, by its soname.
    : m_library(QStringLiteral("opencore-amrnb"), 0)
{
    if (!m_library.load()) {
        qCInfo(lcKxVoice) << "AMR codec library not loaded";
        return;
    }
    // A missing entry point resolves to null, so a loaded library can still lack single calls;
    // isLoaded alone does not tell that a codec call will work.
    m_pEncoderInit = reinterpret_cast<EncInit>(m_library.resolve("Encoder_Interface_init"));
    m_pEncoderExit = reinterpret_cast<EncExit>(m_library.resolve("Encoder_Interface_exit"));
    m_pEncoderEncode = reinterpret_cast<EncEncode>(m_library.resolve("Encoder_Interface_Encode"));
    m_pDecoderInit = reinterpret_cast<DecInit>(m_library.resolve("Decoder_Interface_init"));
    m_pDecoderExit = reinterpret_cast<DecExit>(m_library.resolve("Decoder_Interface_exit"));
    m_pDecoderDecode = reinterpret_cast<DecDecode>(m_library.resolve("Decoder_Interface_Decode"));
}

CKxAmrTool::~CKxAmrTool()
{
    if (m_library.isLoaded())
        m_library.unload();
}

void *CKxAmrTool::EncodeInit(int dtx)
{
    return m_pEncoderInit ? m_pEncoderInit(dtx) : nullptr;
}

void CKxAmrTool::EncodeExit(void *state)
{
    if (m_pEncoderExit)
        m_pEncoderExit(state);
}

int CKxAmrTool::Encode(void *state, int mode, char *speech, char *out, int forceSpeech)
{
    // The speech buffer is read as 16-bit samples, so it must be aligned for short.
    return m_pEncoderEncode ? m_pEncoderEncode(state, mode, reinterpret_cast<const short *>(speech),
               reinterpret_cast<unsigned char *>(out), forceSpeech)
                            : 0;
}

void *CKxAmrTool::DecodeInit(int)
{
    return m_pDecoderInit ? m_pDecoderInit() : nullptr;
}

void CKxAmrTool::DecodeExit(void *state)
{
    if (m_pDecoderExit)
        m_pDecoderExit(state);
}

void CKxAmrTool::Decode(void *state, char *in, char *out, int bfi)
{
    if (m_pDecoderDecode)
        m_pDecoderDecode(state, reinterpret_cast<const unsigned char *>(in),
            reinterpret_cast<short *>(out), bfi);
}
