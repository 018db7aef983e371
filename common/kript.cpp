#include "common/kript.h"

#include "platform/app/silentabort.h"
#include "platform/ini/settingsfile.h"
#include "platform/text/windows1250.h"

#include <nettle/des.h>

#include <array>

namespace {

constexpr int kLength = 15;

// The key constant and the offset table (entries 1 to 15) of the scrambler. Saved passwords are read back
// with them: they never change.
constexpr char16_t kKeyConstant[kLength + 1] = u")K*W+B-T=Z?H;P[";
constexpr std::array<int, kLength> kOffsets{3, -5, 7, -2, 11, -9, 4, -13, 6, -1, 9, -7, 2, -11, 5};

const QString kMask = QStringLiteral("*");
const QString kNoUser = QStringLiteral("*****");
const char* const kKeyLengthMessage = "RERID encryption key must be 8 chars/bytes!";

QString upperAscii(QString text)
{
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - u'a' + u'A'));
    return text;
}

QString section(const QString& instanca)
{
    return QStringLiteral("BAZA_") + instanca.toUpper();
}

// The 15-character position key from the user name and the instance name: the mixing text repeated until it
// is long enough. A one-character user name or an empty instance name still gives 15 characters; an empty
// mixing text gives none, and its characters then count as code 0.
QString positionKey(const QString& instanca, const QString& kljuc)
{
    QString mix;
    for (qsizetype j = kljuc.size(); j >= 1; --j) {
        mix += kljuc.at(j - 1);
        if (!instanca.isEmpty())
            mix += instanca.at(j % instanca.size());
    }
    if (mix.isEmpty())
        return mix;
    QString key;
    while (key.size() < kLength)
        key += mix;
    return upperAscii(key.first(kLength));
}

// Text that is not 8 characters after trimming aborts; otherwise the low 8 bits of each character.
std::array<uint8_t, DES_KEY_SIZE> desKey(const QString& Key)
{
    qsizetype begin = 0;
    qsizetype end = Key.size();
    while (begin < end && Key.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && Key.at(end - 1).unicode() <= u' ')
        --end;
    if (end - begin != DES_KEY_SIZE)
        throw SilentAbort(kKeyLengthMessage);
    std::array<uint8_t, DES_KEY_SIZE> key{};
    for (qsizetype i = 0; i < DES_KEY_SIZE; ++i)
        key[i] = static_cast<uint8_t>(Key.at(begin + i).unicode() & 0xFF);
    return key;
}

void store(const QString& instanca, const QString& key, const QString& value)
{
    SettingsFile::open().writeString(section(instanca), key, value);
}

} // namespace

QString TKript::kodiraj(const QString& instanca, const QString& kljuc, const QString& niz, QChar mode)
{
    const QString key = positionKey(instanca, kljuc);
    const bool scramble = mode == u'C';
    QString text = niz;
    if (scramble && !text.isEmpty())
        text = upperAscii((text + QString(kLength, u' ')).first(kLength));

    // Positions past 15 occur only in hand-edited values; they reuse the key characters from the start.
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const qsizetype k = (i - 1) % kLength;
        const unsigned keyCode = key.isEmpty() ? 0u : key.at(k).unicode();
        const unsigned mask = keyCode ^ kKeyConstant[k];
        const int offset = kOffsets[i % kLength];
        const unsigned in = text.at(i - 1).unicode();
        const unsigned out = scramble ? (in + offset) ^ mask : (in ^ mask) - offset;
        result[i - 1] = QChar(static_cast<char16_t>(out & 0xFFFF));
    }
    if (!scramble) {
        qsizetype end = result.size();
        while (end > 0 && result.at(end - 1).unicode() <= 32)
            --end;
        result.truncate(end);
    }
    return result;
}

QString TKript::kriptiraj(const QString& instanca, const QString& kljuc, const QString& niz)
{
    return kodiraj(instanca, kljuc, niz, u'C');
}

QString TKript::deKriptiraj(const QString& instanca, const QString& kljuc, const QString& niz)
{
    return kodiraj(instanca, kljuc, niz, u'D');
}

QString TKript::vzemiGeslo(const QString& instanca, const QString& upor)
{
    const QString value = SettingsFile::open().readString(section(instanca), upor);
    return value.isEmpty() ? QString() : deKriptiraj(instanca, upor, value);
}

void TKript::shraniGeslo(const QString& instanca, const QString& upor, const QString& uporTren, const QString& geslo)
{
    if (geslo == kMask)
        return;
    const QString key = !upor.isEmpty() ? upor : !uporTren.isEmpty() ? uporTren : kNoUser;
    // Scrambled with the name it is saved under, so that reading that entry gives the password back.
    store(instanca, key, geslo.isEmpty() ? QString() : kriptiraj(instanca, upperAscii(key), geslo));
}

void TKript::shraniGesla(const QString& instanca, const QString& sVesk, const QString& sMivoUtil,
                         const QString& sRuzivi)
{
    // Upper-cased as the position key is (ASCII letters), so vzemiGeslo with the name in any case reads it back.
    const QString upper = upperAscii(instanca);
    for (const auto& [user, password] : {std::pair{QStringLiteral("VESK"), sVesk},
                                         std::pair{QStringLiteral("MIVO_UTIL"), sMivoUtil},
                                         std::pair{QStringLiteral("RUZIVI"), sRuzivi}}) {
        if (password != kMask)
            store(upper, user, kriptiraj(upper, user, password));
    }
}

QString TKript::ADEncryptString(const QString& StringToEncrypt, const QString& Key)
{
    const auto key = desKey(Key);
    QByteArray data = Windows1250::encode(StringToEncrypt);
    const int pad = DES_BLOCK_SIZE - data.size() % DES_BLOCK_SIZE;
    data.append(pad, static_cast<char>(pad));

    des_ctx ctx;
    des_set_key(&ctx, key.data()); // weak keys encrypt as well; the key is the program's own constant
    QByteArray cipher(data.size(), Qt::Uninitialized);
    des_encrypt(&ctx, static_cast<size_t>(data.size()), reinterpret_cast<uint8_t*>(cipher.data()),
                reinterpret_cast<const uint8_t*>(data.constData()));
    return QString::fromLatin1(cipher.toBase64());
}

QString TKript::ADDecryptString(const QString& StringToDencrypt, const QString& Key)
{
    if (StringToDencrypt.isEmpty())
        return QString();
    const auto key = desKey(Key);

    // Characters outside Latin-1 become "?", which Base64 does not have either.
    const auto decoded = QByteArray::fromBase64Encoding(StringToDencrypt.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw KriptError("The encrypted text is not valid Base64.");
    const QByteArray& cipher = *decoded;
    if (cipher.isEmpty() || cipher.size() % DES_BLOCK_SIZE != 0)
        throw KriptError("The encrypted text is not a whole number of cipher blocks.");

    des_ctx ctx;
    des_set_key(&ctx, key.data());
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    des_decrypt(&ctx, static_cast<size_t>(cipher.size()), reinterpret_cast<uint8_t*>(plain.data()),
                reinterpret_cast<const uint8_t*>(cipher.constData()));

    const int pad = static_cast<unsigned char>(plain.back());
    bool padded = pad >= 1 && pad <= DES_BLOCK_SIZE;
    for (int i = 1; padded && i <= pad; ++i)
        padded = static_cast<unsigned char>(plain.at(plain.size() - i)) == pad;
    if (!padded)
        throw KriptError("The encrypted text has a wrong padding: it was encrypted with another key or damaged.");
    plain.chop(pad);
    return Windows1250::decode(plain);
}
