// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

namespace nuv {

// Whether an icon of that name is installed where every notification service looks for
// application icons: the hicolor theme (any size, PNG or SVG) under one of the user's or the
// system's data directories.
bool isThemeIconInstalled(const QString& name);

// The "image-data" hint for image: its pixels as the service's (iiibiiay) structure, 8-bit
// RGBA rows.
QVariant imageDataHint(const QImage& image);

} // namespace nuv
