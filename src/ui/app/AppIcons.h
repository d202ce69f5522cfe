#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QStringList>

// The program's pictures, drawn with QPainter at whatever size and pixel ratio
// the screen asks for, so they stay sharp on high-density displays.
namespace AppIcons {

// A ribbon or menu picture by name ("open", "readall", "tree-arm" ...). An unknown
// name gives an empty icon.
QIcon icon(const QString& name);
QStringList names();

// The directory tree's twenty images, in their fixed order: 0 to 6 configuration,
// 7 to 13 system, 14 arm, 15 meter, 16 product, 17 recipe, 18 bay A, 19 bay B.
QList<QIcon> treeImages();
enum TreeImage : int {
    TreeConfig = 0,
    TreeSystem = 7,
    TreeArm = 14,
    TreeMeter = 15,
    TreeProduct = 16,
    TreeRecipe = 17,
    TreeBayA = 18,
    TreeBayB = 19,
};

// The About box's picture.
QPixmap logo(int size, qreal devicePixelRatio = 1.0);

} // namespace AppIcons
