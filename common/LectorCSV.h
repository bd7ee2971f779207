// Reading CSV files as they are written: RFC 4180 and what spreadsheets and other
// programs write.
//
//   - fields between quotes may hold the separator, line breaks and doubled quotes;
//     text after a closing quote, up to the separator, is kept as it stands ("ab"c is
//     abc), and a quote inside an unquoted field is an ordinary character;
//   - lines end with CR LF, LF or CR (mixed, too); the last line may have no line end;
//   - a byte-order mark is read and left out;
//   - every record must have as many fields as the first, otherwise reading stops with
//     "Line L: expected N fields, found M."; a quote left open at the end of the file
//     stops it with "Line L: a quoted field is not closed." (L: the line it opened on),
//     and a record over 512 MiB (a quote left open early in a huge file) with "Line L: a
//     record is longer than 512 MiB.";
//   - in a file of more than one column an empty line holds no record and is passed
//     over; in a one-column file it is one empty field.
//
// The file is read in blocks of 1 MiB and split where it lies: a field is a pointer
// into the block and a length, so nothing is copied per field (a quoted field with a
// doubled quote is mended in place). Latin-1 and UTF-16 files are turned into UTF-8 a
// block at a time; UTF-8 files are not touched, so bytes that are not UTF-8 reach the
// caller as they are. Memory stays at a few blocks, plus the longest record.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QStringDecoder;

// What the user chose in "Encoding".
enum class CodificacionCSV { Auto, Utf8, Utf16, Latin1 };

// What a file is read as, once Auto or UTF-16 is settled.
enum class CodificacionLeida { Utf8, Utf16LE, Utf16BE, Latin1 };

// The name the dialogs show: "UTF-8", "UTF-16 LE", "UTF-16 BE", "Latin-1".
QString NombreCodificacion(CodificacionLeida c);

struct OpcionesLecturaCSV {
    char separador = ',';   // one ASCII character; 0: find it from the first lines
    char comilla = '"';     // '"', '\'' or 0 for none
    CodificacionCSV codificacion = CodificacionCSV::Auto;
};

// One field of the current record: its bytes (UTF-8, or as stored for a UTF-8 file that
// holds other bytes) and whether it was written between quotes, so that "" (the empty
// text, written) can be told from an empty field (nothing written).
struct CampoCSV {
    const char *p = nullptr;
    qsizetype n = 0;
    bool entreComillas = false;

    QByteArrayView vista() const { return QByteArrayView(p, n); }
    bool vacio() const { return n == 0 && !entreComillas; }
};

class LectorCSV {
public:
    static constexpr qsizetype kBloque = 1 << 20;
    // The longest record read (SQLite stores no value over 1,000,000,000 bytes).
    static constexpr qsizetype kRegistroMaximo = qsizetype(512) << 20;

    // Opens a file; an error (missing, unreadable) throws AppError naming it.
    LectorCSV(const QString &archivo, const OpcionesLecturaCSV &opciones);
    // Reads bytes held in memory (the first lines of a file, a test's text).
    LectorCSV(const QByteArray &bytes, const OpcionesLecturaCSV &opciones);
    ~LectorCSV();
    LectorCSV(const LectorCSV &) = delete;
    LectorCSV &operator=(const LectorCSV &) = delete;

    // Reads the next record; false at the end of the file. The fields stay valid until
    // the next call. A malformed record throws AppError with its line.
    bool siguiente();
    const std::vector<CampoCSV> &campos() const { return campos_; }
    // The line the current record starts on (1-based; a line break inside quotes counts).
    qint64 linea() const { return lineaRegistro_; }
    // Records read so far, the current one included.
    qint64 registros() const { return registros_; }

    // How the bytes are read (Auto and UTF-16 settled from the byte-order mark and the
    // first bytes).
    CodificacionLeida codificacion() const { return codificacion_; }
    // For a file read as UTF-8 because of Auto, without a byte-order mark: false once
    // bytes that are not UTF-8 were met (the caller then reads it again as Latin-1).
    bool utf8Valido() const { return utf8Valido_; }

    // Bytes of the file read so far, and its size (for progress).
    qint64 bytesLeidos() const { return leidos_; }
    qint64 tamano() const { return tamano_; }

    // Blank lines are passed over when set (the default: when the first record has more
    // than one field). A caller that knows the column count may decide it.
    void saltarLineasVacias(bool si) { saltarVacias_ = si; saltarDecidido_ = true; }
    // Field count every record must have; by default the first record's.
    void esperarCampos(int n) { esperados_ = n; }

private:
    void iniciar(const OpcionesLecturaCSV &opciones);
    // Appends the next block of the file, as UTF-8, after what is kept; false at the end.
    bool leerBloque();
    void agregarUtf8(const char *p, qsizetype n);
    void validarUtf8(const char *p, qsizetype n, bool fin);
    // Splits one record starting at pos_. 1: a record; 0: the buffer ends first (more
    // must be read); -1: the end of the file.
    int escanear();
    void mendarCampos();
    [[noreturn]] void comillaAbierta(qint64 linea) const;

    std::unique_ptr<QIODevice> dispositivo_;
    std::unique_ptr<QStringDecoder> decodificador_;
    QChar altoPendiente_; // UTF-16: a block's last unit, the first half of a pair
    char sep_ = ',';
    char comilla_ = '"';
    CodificacionLeida codificacion_ = CodificacionLeida::Utf8;
    bool validar_ = false;
    bool utf8Valido_ = true;
    char resto_[4] = {};     // an unfinished UTF-8 sequence at the end of a block
    int nResto_ = 0;
    unsigned char clase_[256] = {}; // which bytes end an unquoted field, a quoted run

    std::vector<char> buf_;
    std::vector<char> crudo_;  // a raw block before it is made UTF-8
    qsizetype pos_ = 0;        // where the next record starts
    qsizetype fin_ = 0;        // end of the bytes in buf_
    bool eof_ = false;
    bool primerBloque_ = true;

    std::vector<CampoCSV> campos_;
    // Per field, while splitting: where its raw bytes end and whether it must be mended.
    std::vector<qsizetype> finCrudo_;
    std::vector<unsigned char> mendar_;
    qint64 linea_ = 1;
    qint64 lineaRegistro_ = 0;
    qint64 registros_ = 0;
    qint64 leidos_ = 0;
    qint64 tamano_ = 0;
    int esperados_ = -1;
    bool saltarVacias_ = false;
    bool saltarDecidido_ = false;
};

// The first lines of a file as UTF-8 (at most `bytes` of the file), for finding the
// separator and the encoding; the encoding read is returned in `codificacion`.
QByteArray MuestraCSV(const QString &archivo, CodificacionCSV pedida, CodificacionLeida &codificacion,
                      qsizetype bytes = 64 * 1024);

// The separator of the first lines of `muestra` (UTF-8): of comma, semicolon, tab and
// pipe, the one that splits every line into the same number of fields, more than one;
// of several, the one giving the most fields, then in that order. Comma when none does.
char DetectarSeparador(const QByteArray &muestra, char comilla);
