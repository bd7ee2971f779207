// What a value is, from its first bytes (see ClaseValor.h).
#include "common/ClaseValor.h"

#include "common/Json.h"

#include <QLocale>

#include <climits>
#include <cstdlib>

namespace {

// These read unsigned integers stored low byte first, so {0x34, 0x12} gives 0x1234. The caller
// must have checked that enough bytes exist.
quint32 le16(const unsigned char *p) { return quint32(p[0]) | quint32(p[1]) << 8; }
quint32 le24(const unsigned char *p) { return le16(p) | quint32(p[2]) << 16; }
quint32 le32(const unsigned char *p) { return le24(p) | quint32(p[3]) << 24; }
quint32 be16(const unsigned char *p) { return quint32(p[0]) << 8 | quint32(p[1]); }
quint32 be32(const unsigned char *p) { return be16(p) << 16 | be16(p + 2); }

// The comparison covers all n bytes, so an embedded zero counts, as in "II*\0" with n 4. Shorter
// input never matches.
bool empieza(QByteArrayView v, const char *firma, qsizetype n) {
    return v.size() >= n && QByteArrayView(v.data(), n) == QByteArrayView(firma, n);
}

// A bitmap's file header and the size field of its info header that follows: "BM" alone
// is two letters any text or BLOB may start with.
bool cabeceraBmp(QByteArrayView v) {
    // 26 bytes cover the file header and the 32-bit width and height at 18 and 22, which
    // tamanoImagenPorCabecera reads later.
    if (v.size() < 26 || !empieza(v, "BM", 2))
        return false;
    const auto *u = reinterpret_cast<const unsigned char *>(v.data());
    const quint32 info = le32(u + 14);
    const quint32 datos = le32(u + 10);
    const bool infoConocido = info == 12 || info == 16 || info == 40 || info == 52 || info == 56 || info == 64 ||
                              info == 108 || info == 124;
    // The pixel data offset at 10 must lie past the 14-byte file header and the info header. With
    // info 40, the offset must be at least 54.
    return infoConocido && datos >= 14 + info;
}

// The sizes of a TIFF's first image: tags 256 and 257 of its first directory.
QSize tamanoTiff(QByteArrayView v) {
    const auto *u = reinterpret_cast<const unsigned char *>(v.data());
    // The signature check already required "II" or "MM", so any first byte other than 'I' means
    // big-endian.
    const bool le = u[0] == 'I';
    auto l16 = [&](qsizetype o) { return le ? le16(u + o) : be16(u + o); };
    auto l32 = [&](qsizetype o) { return le ? le32(u + o) : be32(u + o); };
    const qint64 dir = l32(4);
    // The offset is held in qint64, so adding 2 cannot overflow. A directory whose entry count
    // lies past the bytes gives no size.
    if (dir + 2 > v.size())
        return QSize();
    const int entradas = int(l16(dir));
    qint64 ancho = -1, alto = -1;
    for (int k = 0; k < entradas; ++k) {
        // Each entry is 12 bytes after the 2-byte count. With the directory at 8, entry 1 starts
        // at 22. An entry cut off by the end of the bytes stops the loop, keeping what was already
        // found.
        const qint64 o = dir + 2 + qint64(k) * 12;
        if (o + 12 > v.size())
            break;
        const quint32 etiqueta = l16(o), tipo = l16(o + 2);
        // Type 3 holds a 16-bit value and type 4 a 32-bit one at offset 8 of the entry. Any other
        // type yields -1, and that dimension is rejected.
        const qint64 valor = tipo == 3 ? qint64(l16(o + 8)) : tipo == 4 ? qint64(l32(o + 8)) : -1;
        if (etiqueta == 256) ancho = valor;
        if (etiqueta == 257) alto = valor;
    }
    return ancho > 0 && alto > 0 && ancho <= INT_MAX && alto <= INT_MAX ? QSize(int(ancho), int(alto)) : QSize();
}

// Width and height of a netpbm file: the first two numbers after the magic, comments
// ("#" to the end of the line) skipped.
QSize tamanoPnm(QByteArrayView v) {
    // Reading starts after "P" and the digit. The inner loop alternates skipping blanks and
    // comment lines until a number or the end is reached.
    qint64 i = 2, numeros[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        for (;;) {
            while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r')) ++i;
            if (i < v.size() && v[i] == '#') {
                while (i < v.size() && v[i] != '\n') ++i;
                continue;
            }
            break;
        }
        qint64 n = 0;
        const qint64 desde = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < INT_MAX) n = n * 10 + (v[i++] - '0');
        // No digits, or a number with nothing after it in the bytes given, yields no size.
        if (i == desde || i >= v.size() || n > INT_MAX)
            return QSize();
        numeros[k] = n;
    }
    return numeros[0] > 0 && numeros[1] > 0 ? QSize(int(numeros[0]), int(numeros[1])) : QSize();
}

QSize tamanoJpeg(QByteArrayView v) {
    const auto *u = reinterpret_cast<const unsigned char *>(v.data());
    // Scanning starts after the FF D8 start marker. Every segment must begin with 0xFF, otherwise
    // the scan gives up.
    qint64 i = 2;
    while (i + 4 <= v.size()) {
        if (u[i] != 0xFF)
            return QSize();
        const unsigned char marca = u[i + 1];
        if (marca == 0xFF) { ++i; continue; } // fill byte
        // Start, TEM and RST0 to RST7 markers have no length field, so only their two bytes are
        // skipped.
        if (marca == 0xD8 || marca == 0x01 || (marca >= 0xD0 && marca <= 0xD7)) { i += 2; continue; }
        const qint64 largo = be16(u + i + 2);
        // SOF markers are C0 to CF except C4, C8 and CC. In their header the height is at +5 and
        // the width at +7, so 9 bytes from the marker are needed.
        const bool sof = marca >= 0xC0 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC;
        if (sof) {
            if (i + 9 > v.size())
                return QSize();
            const int alto = int(be16(u + i + 5)), ancho = int(be16(u + i + 7));
            return ancho > 0 && alto > 0 ? QSize(ancho, alto) : QSize();
        }
        // The length counts its own two bytes. A value below 2 could not move past the segment, so
        // the scan ends there.
        if (largo < 2)
            return QSize();
        i += 2 + largo;
    }
    return QSize();
}

QSize tamanoWebp(QByteArrayView v) {
    const auto *u = reinterpret_cast<const unsigned char *>(v.data());
    // The chunk tag sits at 12. Lossy sizes are read at 26 and 28, so 30 bytes are needed.
    if (v.size() < 30)
        return QSize();
    if (empieza(v.sliced(12), "VP8 ", 4))
        return QSize(int(le16(u + 26) & 0x3FFF), int(le16(u + 28) & 0x3FFF));
    // After the 0x2F signature byte come two 14-bit fields, each stored minus one. For example,
    // byte 21 = 0xFF and the low six bits of byte 22 = 0 give a width of 256.
    if (empieza(v.sliced(12), "VP8L", 4) && u[20] == 0x2F)
        return QSize(int(1 + (((u[22] & 0x3F) << 8) | u[21])),
                     int(1 + (((u[24] & 0x0F) << 10) | (u[23] << 2) | ((u[22] & 0xC0) >> 6))));
    if (empieza(v.sliced(12), "VP8X", 4))
        return QSize(int(1 + le24(u + 24)), int(1 + le24(u + 27)));
    return QSize();
}

} // namespace

QByteArray formatoImagenPorFirma(QByteArrayView v) {
    const auto *u = reinterpret_cast<const unsigned char *>(v.data());
    if (empieza(v, "\x89PNG\r\n\x1A\n", 8)) return "png";
    if (v.size() >= 3 && u[0] == 0xFF && u[1] == 0xD8 && u[2] == 0xFF) return "jpeg";
    if (empieza(v, "GIF87a", 6) || empieza(v, "GIF89a", 6)) return "gif";
    if (cabeceraBmp(v)) return "bmp";
    if (v.size() >= 12 && empieza(v, "RIFF", 4) && empieza(v.sliced(8), "WEBP", 4)) return "webp";
    // An icon directory: reserved 0, type 1 (icon) or 2 (cursor), at least one image.
    if (v.size() >= 6 && u[0] == 0 && u[1] == 0 && u[3] == 0 && (u[2] == 1 || u[2] == 2) && le16(u + 4) > 0)
        return u[2] == 1 ? "ico" : "cur";
    if (empieza(v, "II*\0", 4) || empieza(v, "MM\0*", 4)) return "tiff";
    // Digits 1 to 3 are the plain forms and 4 to 6 the raw forms of the same three types. The
    // digit must be followed by a blank.
    if (v.size() >= 3 && u[0] == 'P' && (v[2] == ' ' || v[2] == '\n' || v[2] == '\r' || v[2] == '\t')) {
        if (u[1] == '1' || u[1] == '4') return "pbm";
        if (u[1] == '2' || u[1] == '5') return "pgm";
        if (u[1] == '3' || u[1] == '6') return "ppm";
    }
    if (empieza(v, "/* XPM */", 9)) return "xpm";
    if (empieza(v, "icns", 4)) return "icns";
    return QByteArray();
}

QString nombreFormatoImagen(const QByteArray &formato) {
    if (formato == "webp") return QStringLiteral("WebP");
    // For example, "jpeg" gives "JPEG" and "ico" gives "ICO".
    return QString::fromLatin1(formato).toUpper();
}

// `formato` is expected to come from formatoImagenPorFirma on the same bytes. The bmp branch
// relies on that check's 26 bytes. Only a size with both sides above zero is returned.
QSize tamanoImagenPorCabecera(const QByteArray &formato, QByteArrayView v) {
    const auto *u = reinterpret_cast<const unsigned char *>(v.data());
    QSize s;
    if (formato == "png") {
        // IHDR must be the first chunk. Its big-endian width and height sit at 16 and 20.
        if (v.size() >= 24 && empieza(v.sliced(12), "IHDR", 4)) {
            const quint32 w = be32(u + 16), h = be32(u + 20);
            if (w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX)
                s = QSize(int(w), int(h));
        }
    } else if (formato == "gif") {
        if (v.size() >= 10)
            s = QSize(int(le16(u + 6)), int(le16(u + 8)));
    } else if (formato == "bmp") {
        // An info header of 12 bytes stores 16-bit sizes; the larger headers store signed 32-bit
        // ones.
        if (le32(u + 14) == 12)
            s = QSize(int(le16(u + 18)), int(le16(u + 20)));
        else {
            // Height is negative for rows stored top-down.
            const qint64 w = std::abs(qint64(qint32(le32(u + 18)))), h = std::abs(qint64(qint32(le32(u + 22))));
            // A stored value of -2147483648 has an absolute value of 2147483648, which is above
            // INT_MAX and gives no size.
            if (w <= INT_MAX && h <= INT_MAX)
                s = QSize(int(w), int(h));
        }
    } else if (formato == "jpeg") {
        s = tamanoJpeg(v);
    } else if (formato == "webp") {
        s = tamanoWebp(v);
    } else if (formato == "ico" || formato == "cur") {
        if (v.size() >= 8)
            s = QSize(u[6] ? u[6] : 256, u[7] ? u[7] : 256);
    } else if (formato == "tiff") {
        // Eight bytes hold the byte order mark, the magic number and the first directory's offset
        // read by tamanoTiff.
        if (v.size() >= 8)
            s = tamanoTiff(v);
    } else if (formato == "pbm" || formato == "pgm" || formato == "ppm") {
        s = tamanoPnm(v);
    }
    return s.width() > 0 && s.height() > 0 ? s : QSize();
}

bool podriaSerImagen(CellType tipo, QByteArrayView inicio) {
    // Only a BLOB is examined, so text that happens to begin with a signature is never taken for
    // an image.
    return tipo == CellType::Blob && !formatoImagenPorFirma(inicio).isEmpty();
}

// A value that is not `completo` is only a prefix and cannot be parsed as JSON, so it is shown as
// text. `imagenLegible` comes from the caller.
VistaValor vistaInicial(CellType tipo, QByteArrayView bytes, bool completo, bool imagenLegible) {
    switch (tipo) {
    case CellType::Blob:
        return podriaSerImagen(tipo, bytes) && imagenLegible ? VistaValor::Imagen : VistaValor::Hex;
    case CellType::Text: {
        if (!completo)
            return VistaValor::Texto;
        // Only an object or an array is worth a JSON view; "12" or "\"a\"" read better as text.
        qsizetype i = 0;
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
            ++i;
        if (i == bytes.size() || (bytes[i] != '{' && bytes[i] != '['))
            return VistaValor::Texto;
        const AnalisisJson a = analizarJson(bytes);
        return a.valido && a.contenedor ? VistaValor::Json : VistaValor::Texto;
    }
    default:
        return VistaValor::Texto;
    }
}

// Kilobytes have no decimals and larger units have one. For example, 1536 bytes give "2 KB" and
// 1572864 give "1.5 MB". Units stop at TB.
QString textoTamano(qint64 bytes) {
    if (bytes < 1024)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    // Binary multiples named KB, MB and GB, as file managers and the issue tracker write them.
    const char *const unidades[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes) / 1024;
    int u = 0;
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'f', u == 0 ? 0 : 1) + QLatin1Char(' ') + QLatin1String(unidades[u]);
}

// For example, "PNG image, 640 × 480, 12 KB". The dimensions are left out when the header yields
// none.
QString descripcionValor(CellType tipo, QByteArrayView inicio, qint64 total) {
    switch (tipo) {
    case CellType::Null: return QStringLiteral("NULL");
    case CellType::Integer: return QStringLiteral("Integer");
    case CellType::Real: return QStringLiteral("Real");
    case CellType::Text: return QStringLiteral("Text, ") + textoTamano(total);
    case CellType::Blob: break;
    }
    const QByteArray formato = formatoImagenPorFirma(inicio);
    if (formato.isEmpty())
        return QStringLiteral("BLOB, ") + textoTamano(total);
    QString d = nombreFormatoImagen(formato) + QStringLiteral(" image, ");
    const QSize s = tamanoImagenPorCabecera(formato, inicio);
    if (s.isValid())
        d += QStringLiteral("%1 \u00D7 %2, ").arg(s.width()).arg(s.height());
    return d + textoTamano(total);
}
