#pragma once

#include <QByteArray>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Helpers shared by the fuzz targets.
namespace fuzz {

// Ends the run with a finding when a property does not hold; libFuzzer keeps the input that broke it.
inline void expect(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

inline QByteArray bytesOf(const std::string& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Every pair of bytes one 16-bit code, lone surrogates included.
inline QString utf16Of(const std::string& bytes)
{
    QString text(static_cast<qsizetype>(bytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[static_cast<size_t>(2 * i)]);
        const auto high = static_cast<unsigned char>(bytes[static_cast<size_t>(2 * i + 1)]);
        text[i] = QChar(static_cast<char16_t>(low | high << 8));
    }
    return text;
}

// The text with each lone surrogate replaced by U+FFFD: what files can carry.
inline QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}

} // namespace fuzz
