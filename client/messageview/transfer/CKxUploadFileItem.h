#pragma once

#include <QString>

// One picture or voice clip of one outgoing message, to be put on the file server.
struct CKxUploadFileItem
{
    QString m_strLocalMsgId;
    // The display copy of a picture or the clip, named by its temporary id.
    QString m_strFilePath;
    // The file server's id; empty until the upload has finished.
    QString m_strTaskId;
    QString m_strJid;
    // 0 picture, 1 voice clip.
    int m_nFileType = 0;
};
