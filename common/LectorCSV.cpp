// Reading CSV files (see LectorCSV.h).
#include "common/LectorCSV.h"

#include "data/AppError.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <cstring>

namespace {

// Byte classes while splitting.
constexpr unsigned char kFinCampo = 1;   // separator, CR, LF: end an unquoted field
constexpr unsigned char kEnComillas = 2; // quote, CR, LF: stop a run inside quotes

// How far a UTF-8 lead byte says its sequence goes (0: not a lead byte).
int largoUtf8(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// True for a whole, valid UTF-8 sequence of `n` bytes at `p` (no overlong form, no
// surrogate, nothing above U+10FFFF).
bool secuenciaValida(const unsigned char *p, int n) {
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return false;
    if (n == 3) {
        if (p[0] == 0xE0 && p[1] < 0xA0) return false;
        if (p[0] == 0xED && p[1] >= 0xA0) return false;
    } else if (n == 4) {
        if (p[0] == 0xF0 && p[1] < 0x90) return false;
        if (p[0] == 0xF4 && p[1] >= 0x90) return false;
    }
    return true;
}

} // namespace

QString NombreCodificacion(CodificacionLeida c) {
    switch (c) {
    case CodificacionLeida::Utf8: return QStringLiteral("UTF-8");
    case CodificacionLeida::Utf16LE: return QStringLiteral("UTF-16 LE");
    case CodificacionLeida::Utf16BE: return QStringLiteral("UTF-16 BE");
    case CodificacionLeida::Latin1: return QStringLiteral("Latin-1");
    }
    return QString();
}

LectorCSV::LectorCSV(const QString &archivo, const OpcionesLecturaCSV &opciones) {
    auto f = std::make_unique<QFile>(archivo);
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw AppError(QStringLiteral("Cannot read \"") + archivo + QStringLiteral("\": ") + f->errorString());
    tamano_ = f->size();
    dispositivo_ = std::move(f);
    iniciar(opciones);
}

LectorCSV::LectorCSV(const QByteArray &bytes, const OpcionesLecturaCSV &opciones) {
    auto b = std::make_unique<QBuffer>();
    b->setData(bytes);
    b->open(QIODevice::ReadOnly);
    tamano_ = bytes.size();
    dispositivo_ = std::move(b);
    iniciar(opciones);
}

LectorCSV::~LectorCSV() = default;

void LectorCSV::iniciar(const OpcionesLecturaCSV &opciones) {
    sep_ = opciones.separador ? opciones.separador : ',';
    comilla_ = opciones.comilla;
    if (sep_ == '\r' || sep_ == '\n' || sep_ == comilla_)
        throw AppError(QStringLiteral("The separator cannot be a line break or the quote."));
    clase_[static_cast<unsigned char>(sep_)] |= kFinCampo;
    clase_[static_cast<unsigned char>('\r')] |= kFinCampo | kEnComillas;
    clase_[static_cast<unsigned char>('\n')] |= kFinCampo | kEnComillas;
    if (comilla_)
        clase_[static_cast<unsigned char>(comilla_)] |= kEnComillas;
    buf_.resize(size_t(3 * kBloque + 16));

    // The byte-order mark, or the first bytes, settle the encoding.
    char bom[4] = {};
    const qint64 n = dispositivo_->peek(bom, 4);
    const auto u = [&](int i) { return static_cast<unsigned char>(bom[i]); };
    const bool bomUtf8 = n >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF;
    const bool bomLE = n >= 2 && u(0) == 0xFF && u(1) == 0xFE;
    const bool bomBE = n >= 2 && u(0) == 0xFE && u(1) == 0xFF;
    int saltar = 0;
    switch (opciones.codificacion) {
    case CodificacionCSV::Auto:
        if (bomUtf8) {
            codificacion_ = CodificacionLeida::Utf8;
            saltar = 3;
        } else if (bomLE || bomBE) {
            codificacion_ = bomLE ? CodificacionLeida::Utf16LE : CodificacionLeida::Utf16BE;
            saltar = 2;
        } else {
            codificacion_ = CodificacionLeida::Utf8;
            validar_ = true;
        }
        break;
    case CodificacionCSV::Utf8:
        codificacion_ = CodificacionLeida::Utf8;
        saltar = bomUtf8 ? 3 : 0;
        break;
    case CodificacionCSV::Utf16:
        if (bomLE || bomBE) {
            codificacion_ = bomLE ? CodificacionLeida::Utf16LE : CodificacionLeida::Utf16BE;
            saltar = 2;
        } else {
            // Without a mark, the zero bytes of ASCII text tell the order.
            codificacion_ = (n >= 2 && bom[0] == 0 && bom[1] != 0) ? CodificacionLeida::Utf16BE
                                                                  : CodificacionLeida::Utf16LE;
        }
        break;
    case CodificacionCSV::Latin1:
        codificacion_ = CodificacionLeida::Latin1;
        break;
    }
    if (saltar > 0) {
        dispositivo_->skip(saltar);
        leidos_ = saltar;
    }
    if (codificacion_ == CodificacionLeida::Utf16LE || codificacion_ == CodificacionLeida::Utf16BE)
        decodificador_ = std::make_unique<QStringDecoder>(codificacion_ == CodificacionLeida::Utf16LE
                                                              ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE,
                                                          QStringConverter::Flag::ConvertInitialBom);
}

void LectorCSV::validarUtf8(const char *p, qsizetype n, bool fin) {
    if (!utf8Valido_)
        return;
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    const unsigned char *end = s + n;
    // A sequence cut by the end of the last block is finished first.
    if (nResto_ > 0) {
        unsigned char seq[4];
        std::memcpy(seq, resto_, size_t(nResto_));
        const int largo = largoUtf8(seq[0]);
        int k = nResto_;
        while (k < largo && s < end)
            seq[k++] = *s++;
        if (k < largo) {
            std::memcpy(resto_, seq, size_t(k));
            nResto_ = k;
            if (fin) utf8Valido_ = false;
            return;
        }
        nResto_ = 0;
        if (!secuenciaValida(seq, largo)) {
            utf8Valido_ = false;
            return;
        }
    }
    while (s < end) {
        // Eight ASCII bytes at a time.
        while (end - s >= 8) {
            quint64 w;
            std::memcpy(&w, s, 8);
            if (w & 0x8080808080808080ull) break;
            s += 8;
        }
        if (s >= end) break;
        if (*s < 0x80) {
            ++s;
            continue;
        }
        const int largo = largoUtf8(*s);
        if (largo == 0) {
            utf8Valido_ = false;
            return;
        }
        if (end - s < largo) {
            nResto_ = int(end - s);
            std::memcpy(resto_, s, size_t(nResto_));
            if (fin) utf8Valido_ = false;
            return;
        }
        if (!secuenciaValida(s, largo)) {
            utf8Valido_ = false;
            return;
        }
        s += largo;
    }
    if (fin && nResto_ > 0)
        utf8Valido_ = false;
}

void LectorCSV::agregarUtf8(const char *p, qsizetype n) {
    if (fin_ + n > qsizetype(buf_.size()))
        buf_.resize(size_t(fin_ + n + kBloque));
    std::memcpy(buf_.data() + fin_, p, size_t(n));
    fin_ += n;
}

bool LectorCSV::leerBloque() {
    if (eof_)
        return false;
    // What is left of the current record goes to the front; the block follows it.
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, size_t(fin_ - pos_));
        fin_ -= pos_;
        pos_ = 0;
    }
    // Room for a block made UTF-8 (Latin-1 may double, UTF-16 grow by half).
    const qsizetype hace = fin_ + 2 * kBloque + 16;
    if (hace > qsizetype(buf_.size()))
        buf_.resize(size_t(hace));

    qint64 n;
    if (codificacion_ == CodificacionLeida::Utf8) {
        n = dispositivo_->read(buf_.data() + fin_, kBloque);
        if (n < 0)
            throw AppError(QStringLiteral("Cannot read the file: ") + dispositivo_->errorString());
        if (validar_)
            validarUtf8(buf_.data() + fin_, n, n == 0);
        fin_ += n;
    } else {
        crudo_.resize(size_t(kBloque));
        n = dispositivo_->read(crudo_.data(), kBloque);
        if (n < 0)
            throw AppError(QStringLiteral("Cannot read the file: ") + dispositivo_->errorString());
        if (codificacion_ == CodificacionLeida::Latin1) {
            char *w = buf_.data() + fin_;
            for (qint64 i = 0; i < n; ++i) {
                const unsigned char b = static_cast<unsigned char>(crudo_[size_t(i)]);
                if (b < 0x80) {
                    *w++ = char(b);
                } else {
                    *w++ = char(0xC0 | (b >> 6));
                    *w++ = char(0x80 | (b & 0x3F));
                }
            }
            fin_ = w - buf_.data();
        } else {
            // The decoder carries an odd byte to the next block, not the first half of a
            // character of two units: that is held back here.
            QString texto = decodificador_->decode(QByteArrayView(crudo_.data(), n));
            if (!altoPendiente_.isNull()) {
                texto.prepend(altoPendiente_);
                altoPendiente_ = QChar();
            }
            if (n > 0 && !texto.isEmpty() && texto.back().isHighSurrogate()) {
                altoPendiente_ = texto.back();
                texto.chop(1);
            }
            const QByteArray utf8 = texto.toUtf8();
            agregarUtf8(utf8.constData(), utf8.size());
        }
    }
    leidos_ += n;
    if (n == 0)
        eof_ = true;
    return n > 0;
}

void LectorCSV::comillaAbierta(qint64 linea) const {
    throw AppError(QStringLiteral("Line %1: a quoted field is not closed.").arg(linea));
}

int LectorCSV::escanear() {
    campos_.clear();
    finCrudo_.clear();
    mendar_.clear();
    const char *b = buf_.data();
    const qsizetype fin = fin_;
    const bool eof = eof_;
    qsizetype i = pos_;
    if (i >= fin)
        return eof ? -1 : 0;
    qint64 lineas = 0; // line breaks met so far in this record
    for (;;) {
        const qsizetype inicio = i;
        CampoCSV campo;
        bool mendarlo = false;
        if (comilla_ && i < fin && b[i] == comilla_) {
            const qint64 lineaComilla = linea_ + lineas;
            campo.entreComillas = true;
            ++i;
            for (;;) {
                while (i < fin && !(clase_[static_cast<unsigned char>(b[i])] & kEnComillas))
                    ++i;
                if (i >= fin) {
                    if (eof) comillaAbierta(lineaComilla);
                    return 0;
                }
                const char c = b[i];
                if (c == '\n') {
                    ++lineas;
                    ++i;
                } else if (c == '\r') {
                    if (i + 1 >= fin && !eof) return 0;
                    ++lineas;
                    ++i;
                    if (i < fin && b[i] == '\n') ++i;
                } else { // the quote
                    if (i + 1 >= fin && !eof) return 0;
                    if (i + 1 < fin && b[i + 1] == comilla_) {
                        mendarlo = true;
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                }
            }
            const qsizetype trasCierre = i;
            while (i < fin && !(clase_[static_cast<unsigned char>(b[i])] & kFinCampo))
                ++i;
            if (i >= fin && !eof) return 0;
            if (i > trasCierre) mendarlo = true;
            campo.p = b + inicio + 1;
            campo.n = trasCierre - inicio - 2;
        } else {
            while (i < fin && !(clase_[static_cast<unsigned char>(b[i])] & kFinCampo))
                ++i;
            if (i >= fin && !eof) return 0;
            campo.p = b + inicio;
            campo.n = i - inicio;
        }
        campos_.push_back(campo);
        finCrudo_.push_back(i);
        mendar_.push_back(mendarlo ? 1 : 0);
        if (i >= fin) { // the last line has no line end
            pos_ = i;
            break;
        }
        const char c = b[i];
        if (c == sep_) {
            ++i;
            if (i >= fin && !eof) return 0;
            continue;
        }
        if (c == '\r') {
            if (i + 1 >= fin && !eof) return 0;
            ++i;
            if (i < fin && b[i] == '\n') ++i;
        } else {
            ++i;
        }
        ++lineas;
        pos_ = i;
        break;
    }
    lineaRegistro_ = linea_;
    linea_ += lineas;
    return 1;
}

void LectorCSV::mendarCampos() {
    char *b = buf_.data();
    for (size_t k = 0; k < campos_.size(); ++k) {
        if (!mendar_[k])
            continue;
        // The raw field runs from its opening quote to finCrudo_: inside the quotes a
        // doubled quote is one quote; after the closing one, bytes stay as they are.
        CampoCSV &c = campos_[k];
        char *w = const_cast<char *>(c.p) - 1;
        char *const inicio = w;
        const char *r = c.p;
        const char *const end = b + finCrudo_[k];
        while (r < end) {
            if (*r == comilla_) {
                if (r + 1 < end && r[1] == comilla_) {
                    *w++ = comilla_;
                    r += 2;
                    continue;
                }
                ++r;
                break;
            }
            *w++ = *r++;
        }
        while (r < end)
            *w++ = *r++;
        c.p = inicio;
        c.n = w - inicio;
    }
}

bool LectorCSV::siguiente() {
    for (;;) {
        int r = escanear();
        while (r == 0) {
            // A record that never ends (a quote left open in a large file) would take the
            // whole file into memory; no value that long could be stored anyway.
            if (fin_ - pos_ > kRegistroMaximo)
                throw AppError(QStringLiteral("Line %1: a record is longer than %2 MiB.")
                                   .arg(linea_)
                                   .arg(kRegistroMaximo >> 20));
            leerBloque();
            r = escanear();
        }
        if (r < 0) {
            if (validar_ && nResto_ > 0)
                utf8Valido_ = false;
            return false;
        }
        const bool vacia = campos_.size() == 1 && campos_[0].vacio();
        if (!saltarDecidido_) {
            if (vacia)
                continue; // blank lines before the first record
            saltarVacias_ = campos_.size() > 1;
            saltarDecidido_ = true;
        }
        if (vacia && saltarVacias_)
            continue;
        ++registros_;
        if (esperados_ < 0)
            esperados_ = int(campos_.size());
        if (int(campos_.size()) != esperados_)
            throw AppError(QStringLiteral("Line %1: expected %2 fields, found %3.")
                               .arg(lineaRegistro_)
                               .arg(esperados_)
                               .arg(campos_.size()));
        mendarCampos();
        return true;
    }
}

QByteArray MuestraCSV(const QString &archivo, CodificacionCSV pedida, CodificacionLeida &codificacion,
                      qsizetype bytes) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read \"") + archivo + QStringLiteral("\": ") + f.errorString());
    QByteArray crudo = f.read(bytes);
    const bool cortada = !f.atEnd();
    // The sample is read as the whole file will be: through a reader over these bytes
    // would split records, so the encoding is settled and applied here.
    const auto u = [&](int i) { return static_cast<unsigned char>(crudo.at(i)); };
    const bool bomUtf8 = crudo.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF;
    const bool bomLE = crudo.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE;
    const bool bomBE = crudo.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF;
    switch (pedida) {
    case CodificacionCSV::Auto:
        if (bomUtf8) codificacion = CodificacionLeida::Utf8;
        else if (bomLE) codificacion = CodificacionLeida::Utf16LE;
        else if (bomBE) codificacion = CodificacionLeida::Utf16BE;
        else {
            // Valid UTF-8 up to a sequence the sample's end may have cut.
            qsizetype n = crudo.size();
            if (cortada) {
                qsizetype k = n;
                while (k > 0 && n - k < 4 && (u(int(k - 1)) & 0xC0) == 0x80) --k;
                if (k > 0 && u(int(k - 1)) >= 0xC0) n = k - 1;
            }
            codificacion = QByteArrayView(crudo.constData(), n).isValidUtf8() ? CodificacionLeida::Utf8
                                                                             : CodificacionLeida::Latin1;
        }
        break;
    case CodificacionCSV::Utf8: codificacion = CodificacionLeida::Utf8; break;
    case CodificacionCSV::Latin1: codificacion = CodificacionLeida::Latin1; break;
    case CodificacionCSV::Utf16:
        if (bomBE || (!bomLE && crudo.size() >= 2 && crudo.at(0) == 0 && crudo.at(1) != 0))
            codificacion = CodificacionLeida::Utf16BE;
        else
            codificacion = CodificacionLeida::Utf16LE;
        break;
    }
    QByteArray utf8;
    switch (codificacion) {
    case CodificacionLeida::Utf8:
        utf8 = bomUtf8 ? crudo.mid(3) : crudo;
        break;
    case CodificacionLeida::Latin1:
        utf8 = QString::fromLatin1(crudo).toUtf8();
        break;
    case CodificacionLeida::Utf16LE:
    case CodificacionLeida::Utf16BE: {
        QStringDecoder d(codificacion == CodificacionLeida::Utf16LE ? QStringConverter::Utf16LE
                                                                     : QStringConverter::Utf16BE,
                         QStringConverter::Flag::Stateless);
        const bool bom = codificacion == CodificacionLeida::Utf16LE ? bomLE : bomBE;
        utf8 = QString(d.decode(QByteArrayView(crudo).sliced(bom ? 2 : 0))).toUtf8();
        break;
    }
    }
    // A sample that stops inside the file ends at its last line break, so its last line
    // is whole (unless a quoted field goes on past it: the reader of a sample stops at
    // the first error).
    if (cortada) {
        const qsizetype k = qMax(utf8.lastIndexOf('\n'), utf8.lastIndexOf('\r'));
        if (k >= 0) utf8.truncate(k + 1);
    }
    return utf8;
}

namespace {

// Field counts of the first records of `muestra` split at `sep`; reading stops at the
// first malformed record (a sample may cut one) or after `max` records.
std::vector<int> conteos(const QByteArray &muestra, char sep, char comilla, int max) {
    std::vector<int> out;
    OpcionesLecturaCSV o;
    o.separador = sep;
    o.comilla = comilla;
    o.codificacion = CodificacionCSV::Utf8;
    try {
        LectorCSV l(muestra, o);
        l.saltarLineasVacias(true);
        for (;;) {
            l.esperarCampos(-1); // every count is wanted, none checked
            if (int(out.size()) >= max || !l.siguiente()) break;
            out.push_back(int(l.campos().size()));
        }
    } catch (const AppError &) {
    }
    return out;
}

} // namespace

char DetectarSeparador(const QByteArray &muestra, char comilla) {
    const char candidatos[] = {',', ';', '\t', '|'};
    char mejor = ',';
    int mejorCampos = 1;
    for (char c : candidatos) {
        const std::vector<int> n = conteos(muestra, c, comilla, 50);
        if (n.empty() || n.front() < 2)
            continue;
        bool iguales = true;
        for (int k : n)
            if (k != n.front()) iguales = false;
        if (iguales && n.front() > mejorCampos) {
            mejor = c;
            mejorCampos = n.front();
        }
    }
    return mejor;
}
