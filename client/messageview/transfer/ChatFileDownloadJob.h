#pragma once

#include <QString>

// One picture or voice clip of a message to fetch from the file server.
struct ChatFileDownloadJob
{
    // 0 picture, 1 voice clip.
    int m_nFileType = 0;
    // The message's sender.
    QString m_strUserId;
    QString m_strMsgId;
    // <save folder>/images or /voice/<task id>.
    QString m_strFilePath;
    QString m_strTaskId;
};
