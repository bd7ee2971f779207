// What a cell's value is, told from its storage class and its first bytes: which view
// the value window opens in, and the short description a BLOB cell's tooltip gives.
//
// Only the start of a value is needed (the grids may hold nothing more of a large one):
// an image is known by its signature and its pixel size read from its header, never by
// decoding it. Whether Qt can decode the picture is the caller's to find out (it takes
// Qt Gui, which this layer does not link); the choice of view takes the answer.
//
// A TEXT value is never taken for an image, whatever its first bytes: text starting
// "BM" or "GIF8" is text. A BLOB starting "BM" is a bitmap only when the rest of a
// bitmap's header makes sense too.
#pragma once

#include "data/RowStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

// The views of the value window.
enum class VistaValor { Texto, Hex, Imagen, Json };

// The image format a value's first bytes announce, as Qt's image readers name it ("png",
// "jpeg", "gif", "bmp", "webp", "ico", "cur", "tiff", "pbm", "pgm", "ppm", "xpm",
// "icns"); empty when they announce none.
QByteArray formatoImagenPorFirma(QByteArrayView inicio);
// The format's name as the user reads it ("PNG", "JPEG", "WebP", …).
QString nombreFormatoImagen(const QByteArray &formato);
// The pixel size the header of an image of this format gives, read from the first bytes
// only; invalid when the header is not within them or the format keeps no size there.
QSize tamanoImagenPorCabecera(const QByteArray &formato, QByteArrayView inicio);

// True when the value may be shown as an image: a BLOB with an image signature.
bool podriaSerImagen(CellType tipo, QByteArrayView inicio);

// The view the window opens in. `bytes` is the value (or its start when `completo` is
// false); `imagenLegible` says whether Qt decoded it as a picture (asked only when
// podriaSerImagen). Image only for such a BLOB that Qt decodes; JSON for a whole TEXT
// that parses as a JSON object or array (within the nesting the JSON view shows); Hex
// for any other BLOB; Text otherwise.
VistaValor vistaInicial(CellType tipo, QByteArrayView bytes, bool completo, bool imagenLegible);

// A size as the user reads it: "3 bytes", "1 byte", "42 KB", "47.7 MB".
QString textoTamano(qint64 bytes);

// What a cell holds, for its tooltip: "PNG image, 640 × 480, 42 KB", "BLOB, 3 bytes",
// "Text, 12 bytes", "NULL". `inicio` is the value's start, `total` its whole size.
QString descripcionValor(CellType tipo, QByteArrayView inicio, qint64 total);
