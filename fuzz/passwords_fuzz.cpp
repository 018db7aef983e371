// The password decoders: any stored text decodes without harm, and what was encoded decodes to the password.
#include "fuzz/fuzzsupport.h"

#include "common/kript.h"
#include "platform/text/windows1250.h"

namespace {

QString upperAscii(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - u'a' + u'A'));
    return text;
}

// What a saved password reads back as: its first 15 characters, ASCII letters upper case, without the
// characters up to code 32 at its end.
QString readBack(const QString& password)
{
    if (password.isEmpty())
        return password;
    QString text = upperAscii((password + QString(15, u' ')).first(15));
    while (!text.isEmpty() && text.back().unicode() <= 32)
        text.chop(1);
    return text;
}

void scrambler(const QString& instanca, const QString& kljuc, const QString& text)
{
    TKript::deKriptiraj(instanca, kljuc, text);
    const QString scrambled = TKript::kriptiraj(instanca, kljuc, text);
    fuzz::expect(scrambled.size() == (text.isEmpty() ? 0 : 15), "a scrambled password has 15 characters");
    fuzz::expect(TKript::deKriptiraj(instanca, kljuc, scrambled) == readBack(text),
                 "an unscrambled password is the saved one as the store keeps it");
}

// A stored text that is not what the cipher wrote fails with KriptError and nothing else.
void decryptAnything(const QString& key, const QString& stored)
{
    try {
        TKript::ADDecryptString(stored, key);
    } catch (const KriptError&) {
    }
}

void desCipher(const QString& key, const QString& text)
{
    decryptAnything(key, text);
    decryptAnything(key, QString::fromLatin1(text.toUtf8().toBase64()));
    if (!Windows1250::canEncode(text))
        return;
    fuzz::expect(TKript::ADDecryptString(TKript::ADEncryptString(text, key), key) == text,
                 "a decrypted text is the text encrypted with the same key");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    const QString instanca = QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(16)));
    const QString kljuc = QString::fromUtf8(fuzz::bytesOf(provider.ConsumeRandomLengthString(16)));
    QString key;
    for (int i = 0; i < 8; ++i)
        key += QChar(provider.ConsumeIntegralInRange<char16_t>(u'!', u'~'));
    const QString text = fuzz::utf16Of(provider.ConsumeRemainingBytesAsString());
    scrambler(instanca, kljuc, text);
    desCipher(key, text);
    return 0;
}
