// The update service's reply as the updater reads it. Properties: reading never throws; a
// listed version is empty or a version; what was listed, written back as a reply, reads the
// same.
#include "FuzzSupport.h"

#include "updater/app/UpdateReply.h"

#include <json/json.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    UpdateReply reply;
    if (UpdateReply::Parse(text, &reply) != UpdateReply::Listed)
        return 0;
    KX_FUZZ_CHECK(reply.Version.isEmpty() || UpdateReply::IsVersionText(reply.Version),
        "a version that is no version");
    Json::Value latest(Json::objectValue);
    latest["version"] = reply.Version.toStdString();
    latest["bundle"] = reply.Bundle.toStdString();
    latest["releaseNote"] = reply.ReleaseNote.toStdString();
    latest["forceUpdate"] = reply.ForceUpdate;
    Json::Value root(Json::objectValue);
    root["code"] = 0;
    root["data"]["latestVersion"] = latest;
    UpdateReply again;
    KX_FUZZ_CHECK(UpdateReply::Parse(Json::writeString(Json::StreamWriterBuilder(), root), &again)
            == UpdateReply::Listed,
        "the reply written back does not read");
    KX_FUZZ_CHECK(again.Version == reply.Version && again.Bundle == reply.Bundle
            && again.ReleaseNote == reply.ReleaseNote && again.ForceUpdate == reply.ForceUpdate,
        "the reply written back reads otherwise");
    return 0;
}
