// The progress record at the end of a downloader's temporary file. The input is the size of the
// download (4 bytes, little-endian) and then the file. Properties: a record read back has 1 to
// 16 parts, each within the data it describes, and the file is exactly the data, the records
// and the count.
#include "FuzzSupport.h"

#include "updater/app/CDownloadMTR.h"

#include <QBuffer>
#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int32_t length = qFromLittleEndian<qint32>(data);
    QByteArray bytes(reinterpret_cast<const char *>(data) + 4, int(size - 4));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int32_t count = -1;
    std::vector<PartRecord> records;
    if (!CDownloadMTR::ReadProgressRecord(file, length, count, records)) {
        KX_FUZZ_CHECK(count == 0 && records.empty(), "a refused record keeps parts");
        return 0;
    }
    KX_FUZZ_CHECK(count >= 1 && count <= CDownloadMTR::kMaxParts, "a part count out of bounds");
    KX_FUZZ_CHECK(records.size() == size_t(count), "records and count differ");
    KX_FUZZ_CHECK(qint64(bytes.size()) == qint64(length) + 12 * count + 4,
        "a record read from a file of another size");
    for (const PartRecord &record : records) {
        KX_FUZZ_CHECK(record.Start >= 0 && record.Length >= 0 && record.Done >= 0
                && record.Done <= record.Length
                && qint64(record.Start) + record.Length <= qint64(length),
            "a part beyond the data");
    }
    return 0;
}
