#include "store/UnknownMessageManager.h"
#include "support/CacheArchive.h"
#include "teaching/CacheContents.h"

#include <cstdlib>

using namespace IxoChatEngine;

namespace {

/// What is kept of any input is no larger than the input, and can be saved and loaded again.
template <typename Content>
void loadAs(const QByteArray &bytes)
{
    Content content, reloaded;
    decodeCache(bytes, content);
    const QByteArray saved = encodeCache(content);
    if (saved.size() > bytes.size() + encodeCache(Content()).size() || !decodeCache(saved, reloaded))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    loadAs<FraudComplaintText>(bytes);
    loadAs<LoadedVersions>(bytes);
    loadAs<NavigationInfo>(bytes);
    loadAs<SensitiveWordsCache>(bytes);
    loadAs<SurveyDataMap>(bytes);
    return 0;
}
