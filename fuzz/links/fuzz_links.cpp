// libFuzzer target for the guest-call server's links.json. fuzz/run builds
// and runs it; by hand: ninja -C build-fuzz fuzz_links, then
//   build-fuzz/fuzz-bin/fuzz_links -dict=fuzz/projectdocument/json.dict fuzz/links/corpus
// Whatever is read lies in range and writes back to itself.
#include "studio/guests/linksettings.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const pelmo::LinkSettings s = pelmo::readLinkSettings(bytes);
    if (s.port < 1024 || s.port > 65535 || s.publicPort < 1 || s.publicPort > 65535
        || s.storedTokens.size() != Pelmo::kSlots) {
        std::fprintf(stderr, "a setting out of range\n");
        std::abort();
    }
    if (!(pelmo::readLinkSettings(pelmo::writeLinkSettings(s)) == s)) {
        std::fprintf(stderr, "the settings changed through their own file\n");
        std::abort();
    }
    return 0;
}
