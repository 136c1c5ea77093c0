#include "entrytags/tagtextfit.h"

#include "encoding/textcodec.h"
#include "entrytags/tagsaver.h"

namespace kelvora {

bool KindKeepsText(int32_t kind, std::string_view utf8) {
    // The ID3v1 kinds are those that fail with the ID3v1 message. An MP3's
    // edit writes its ID3v2 tag along with the ID3v1 one, and that keeps
    // any text.
    if (kind == 1 || TagSaver::FailureMessage(kind) != TagSaver::FailureMessage(1)) return true;
    return Cp1252ToUtf8(Utf8ToCp1252(utf8)) == utf8;
}

} // namespace kelvora
