#pragma once

#include <QByteArray>
#include <QImage>

// `image` encoded in `format` ("PNG", "JPEG", ...) at quality 90, progressive when asked (JPEG only).
// Ends the test run when the image cannot be encoded: every test using it would be meaningless.
QByteArray encodedImage(const QImage& image, const char* format, bool progressive = false);
