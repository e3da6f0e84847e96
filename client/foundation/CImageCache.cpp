/*
 * Maps the indexes 0 to 89 to skin picture paths and keeps one QImage per slot, read when the slot
 * is first asked for. getImage and loadImage check the index, take the mutex and leave the reading
 * to loadLocked, which swaps the content of the slot. isCachedImage takes the same mutex to
 * compare a pointer with the slots. A null slot means not read yet, while an empty QImage means
 * that reading was tried and gave nothing.
 */
#include "foundation/CImageCache.h"

#include "foundation/ClientGlobals.h"
#include "foundation/FoundationLog.h"
#include "resources/KxClientResources.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// One row of the table. The row number is the public index, so inserting or moving a row changes
// what the enum values in the header point to. For example, the group family starts at 20 with
// three pictures to a group, so group_4_2.png is at 20 + 3 * 3 + 1 = 30.
struct Entry
{
    const char *prefix;
    const char *file;
};

// Slot by slot; the numbered families are spelled out so that an index reads off the table.
const Entry kImages[CImageCache::ImageCount] = {
    { ":/Contacts", "/contacts/default_headphoto_1.png" },
    { ":/Contacts", "/contacts/default_headphoto_2.png" },
    { ":/Contacts", "/contacts/default_headphoto_3.png" },
    { ":/Contacts", "/contacts/default_headphoto_4.png" },
    { ":/Contacts", "/contacts/default_headphoto_5.png" },
    { ":/Contacts", "/contacts/default_headphoto_online_1.png" },
    { ":/Contacts", "/contacts/default_headphoto_online_2.png" },
    { ":/Contacts", "/contacts/default_headphoto_online_3.png" },
    { ":/Contacts", "/contacts/default_headphoto_online_4.png" },
    { ":/Contacts", "/contacts/default_headphoto_online_5.png" },
    { ":/Contacts", "/contacts/portrait_mask_1.png" },
    { ":/Contacts", "/contacts/portrait_mask_2.png" },
    { ":/Contacts", "/contacts/portrait_mask_3.png" },
    { ":/Contacts", "/contacts/portrait_mask_4.png" },
    { ":/Contacts", "/contacts/portrait_mask_5.png" },
    { ":/Contacts", "/contacts/portrait_border_1.png" },
    { ":/Contacts", "/contacts/portrait_border_2.png" },
    { ":/Contacts", "/contacts/portrait_border_3.png" },
    { ":/Contacts", "/contacts/portrait_border_4.png" },
    { ":/Contacts", "/contacts/portrait_border_5.png" },
    { ":/Group", "/group/group_1_1.png" },
    { ":/Group", "/group/group_1_2.png" },
    { ":/Group", "/group/group_1_3.png" },
    { ":/Group", "/group/group_2_1.png" },
    { ":/Group", "/group/group_2_2.png" },
    { ":/Group", "/group/group_2_3.png" },
    { ":/Group", "/group/group_3_1.png" },
    { ":/Group", "/group/group_3_2.png" },
    { ":/Group", "/group/group_3_3.png" },
    { ":/Group", "/group/group_4_1.png" },
    { ":/Group", "/group/group_4_2.png" },
    { ":/Group", "/group/group_4_3.png" },
    { ":/Group", "/group/group_5_1.png" },
    { ":/Group", "/group/group_5_2.png" },
    { ":/Group", "/group/group_5_3.png" },
    { ":/Group", "/group/group_6_1.png" },
    { ":/Group", "/group/group_6_2.png" },
    { ":/Group", "/group/group_6_3.png" },
    { ":/Group", "/group/notice.png" },
    { ":/Service", "/service/time.png" },
    { ":/Service", "/service/schedule.png" },
    { ":/Service", "/service/inforeport.png" },
    { ":/Userstatus", "/userstatus/online_white.png" },
    { ":/Userstatus", "/userstatus/busy_white.png" },
    { ":/Userstatus", "/userstatus/distorted_white.png" },
    { ":/Userstatus", "/userstatus/leave_white.png" },
    { ":/Userstatus", "/userstatus/offline_small.png" },
    { ":/Organization", "/organization/expand_arrow.png" },
    { ":/Organization", "/organization/unexpand_arrow.png" },
    { ":/Organization", "/organization/org.png" },
    { ":/Organization", "/organization/add.png" },
    { ":/Organization", "/organization/reduce.png" },
    { ":/Organization", "/organization/folder.png" },
    { ":/Organization", "/organization/dividing_line.png" },
    { ":/ProgressBar", "/ProgressBar/off.png" },
    { ":/ProgressBar", "/ProgressBar/on.png" },
    { ":/MessageDialog", "/MessageDialog/icon.png" },
    { ":/Checkbox", "/checkbox/check.png" },
    { ":/Checkbox", "/checkbox/uncheck.png" },
    { ":/Button", "/button/add.png" },
    { ":/Button", "/button/add_over.png" },
    { ":/Button", "/button/close.png" },
    { ":/Button", "/button/close_over.png" },
    { ":/Button", "/button/message_ignore.png" },
    { ":/Button", "/button/message_ignore_over.png" },
    { ":/Contacts", "/contacts/phone.png" },
    { ":/Login", "/login/delete2.png" },
    { ":/Contacts", "/contacts/expand_arrow.png" },
    { ":/Contacts", "/contacts/unexpand_arrow.png" },
    { ":/Contacts", "/contacts/default_phone.png" },
    { ":/Contacts", "/contacts/default_phone_online.png" },
    { ":/ChatDialog", "/ChatDialog/FileShareDeleteItem_trans.png" },
    { ":/ChatDialog", "/ChatDialog/FileShareDeleteItem_Normal.png" },
    { ":/ChatDialog", "/ChatDialog/FileShareDeleteItem_Normal.png" },
    { ":/fileshare", "/fileshare/all.png" },
    { ":/fileshare", "/fileshare/all-hover.png" },
    { ":/fileshare", "/fileshare/img.png" },
    { ":/fileshare", "/fileshare/img-hover.png" },
    { ":/fileshare", "/fileshare/doc.png" },
    { ":/fileshare", "/fileshare/doc-hover.png" },
    { ":/fileshare", "/fileshare/video.png" },
    { ":/fileshare", "/fileshare/video-hover.png" },
    { ":/fileshare", "/fileshare/music.png" },
    { ":/fileshare", "/fileshare/music-hover.png" },
    { ":/fileshare", "/fileshare/other.png" },
    { ":/fileshare", "/fileshare/other-hover.png" },
    { ":/Button", "/button/pushinfo_mute.png" },
    { ":/ChatDialog", "/ChatDialog/serviceno.png" },
    { ":/ChatDialog", "/ChatDialog/GroupHelper.png" },
    { ":/ChatDialog", "/ChatDialog/SNHelper.png" },
};

// Both ends are tested because the index is signed: -1 would pass a test against ImageCount alone,
// and 90 is the first value past the table.
bool validIndex(int index)
{
    return index >= 0 && index < CImageCache::ImageCount;
}

} // namespace

// Gives the vector its full length with null in the slots, so an index that passes validIndex is
// in range for m_images as well as for the table. No picture is decoded here.
CImageCache::CImageCache()
    : m_images(ImageCount, nullptr)
{
    KxInitClientResources();
}

CImageCache::~CImageCache()
{
    // Slots that were not asked for are still null, which delete accepts. The mutex is not taken,
    // so other threads must be done with the cache by now, and pointers it handed out end here.
    for (QImage *image : m_images)
        delete image;
}

// Reads the constant table and no slot, so it needs no lock itself and getImage can call it while
// holding the mutex.
QString CImageCache::imagePath(int index)
{
    if (!validIndex(index))
        return QString();
    return KxClient::skinPath(
        QLatin1String(kImages[index].prefix), QLatin1String(kImages[index].file));
}

QImage *CImageCache::getImage(int index)
{
    // Indexes may come from server data (the group mosaics): anything outside the table is null.
    if (!validIndex(index))
        return nullptr;
    // The lock covers the test and the load together. Otherwise two threads could both find the
    // slot null, and the second load would delete the picture the first thread had already been
    // given.
    QMutexLocker lock(&m_mutex);
    // Tests the pointer, not isNull(): a picture that could not be read stays as an empty QImage,
    // so the file is not tried and warned about again at the next call.
    if (!m_images[index])
        loadLocked(index, imagePath(index));
    return m_images[index];
}

bool CImageCache::isCachedImage(const QImage *image) const
{
    // Slots not read yet hold null, so without this test a null pointer would be found among them
    // and reported as a cached picture.
    if (!image)
        return false;
    QMutexLocker lock(&m_mutex);
    return std::find(m_images.begin(), m_images.end(), image) != m_images.end();
}

bool CImageCache::loadImage(int index, const QString &path)
{
    // An empty path is refused before the slot is touched, so the current picture stays. A path
    // that cannot be read does replace it, with an empty image.
    if (!validIndex(index) || path.isEmpty())
        return false;
    QMutexLocker lock(&m_mutex);
    return loadLocked(index, path);
}

// The caller holds m_mutex and has checked the index. The mutex is not recursive, so locking it
// again here would deadlock.
bool CImageCache::loadLocked(int index, const QString &path)
{
    // The old picture is freed before the new one is read, so pointers to it are dead even when
    // the reading fails.
    delete m_images[index];
    m_images[index] = new QImage(path);
    if (m_images[index]->isNull()) {
        qCWarning(lcKxFoundation) << "built-in picture" << path << "cannot be read";
        return false;
    }
    return true;
}
