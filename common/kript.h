#pragma once

#include <QChar>
#include <QString>

#include <stdexcept>

// A text that ADDecryptString cannot decrypt: not Base64, not whole cipher blocks, or a wrong padding.
class KriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store of saved Oracle passwords in "MONITOR.INI" (section "BAZA_" + instance, one scrambled value per
// user) and the DES string cipher of the editor's stored login data. Never instantiated.
class TKript {
public:
    TKript() = delete;

    // The saved password of upor on instanca, unscrambled; empty when there is none.
    static QString vzemiGeslo(const QString& instanca, const QString& upor);
    // Saves one user's password under upor, else uporTren, else "*****"; geslo "*" leaves the store unchanged.
    static void shraniGeslo(const QString& instanca, const QString& upor, const QString& uporTren,
                            const QString& geslo);
    // Saves the passwords of the schemas VESK, MIVO_UTIL and RUZIVI; each "*" leaves that entry unchanged.
    static void shraniGesla(const QString& instanca, const QString& sVesk, const QString& sMivoUtil,
                            const QString& sRuzivi);

    static QString kriptiraj(const QString& instanca, const QString& kljuc, const QString& niz);
    static QString deKriptiraj(const QString& instanca, const QString& kljuc, const QString& niz);
    // The reversible scrambler: mode 'C' scrambles (padding or cutting niz to 15 characters and upper-casing
    // its ASCII letters), any other mode unscrambles (dropping trailing characters up to code 32).
    static QString kodiraj(const QString& instanca, const QString& kljuc, const QString& niz, QChar mode);

    // DES (ECB, block padding) of the text's Windows-1250 bytes, as Base64. A Key that is not 8 characters
    // after trimming ends the caller's operation with a SilentAbort.
    static QString ADEncryptString(const QString& StringToEncrypt, const QString& Key);
    // The reverse; an empty input gives an empty result without examining the key. Throws KriptError for a
    // text that is not what ADEncryptString produces with this key.
    static QString ADDecryptString(const QString& StringToDencrypt, const QString& Key);
};
