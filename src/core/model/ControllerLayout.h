#pragma once

#include <QString>

#include <array>

// How the controller lays out its configuration: how many arms, meters, products and
// recipe injector rows there are, which arm a row belongs to, how a row is numbered
// when it is sent, where the security and prompt columns live on the controller, and
// the text that stands for a missing value. Every other place asks here.
namespace ControllerLayout {

inline constexpr int kArms = 6;
inline constexpr int kMetersPerArm = 6;
inline constexpr int kProductsPerArm = 6;
inline constexpr int kMeters = kArms * kMetersPerArm;
inline constexpr int kProducts = kArms * kProductsPerArm;
inline constexpr int kInjectors = 24;
// One recipe injector row for each injector.
inline constexpr int kInjectorRowsPerRecipe = kInjectors;

// The tables whose rows the layout above numbers.
inline const QString kLoadArmLayout = QStringLiteral("load_arm_layout");
inline const QString kSystemTable = QStringLiteral("system_config");
inline const QString kArmTable = QStringLiteral("arm_config");
inline const QString kMeterTable = QStringLiteral("meter_config");
inline const QString kProductTable = QStringLiteral("product_config");
inline const QString kBayTable = QStringLiteral("bay_config");
inline const QString kRecipeTable = QStringLiteral("recipe_config");
inline const QString kRecipeInjectorTable = QStringLiteral("recipe_inj_config");
inline const QString kSecurityTable = QStringLiteral("security_config");
inline const QString kPromptTable = QStringLiteral("prompt_config");

// The text a missing value is kept and sent as.
inline const QString kNullMarker = QStringLiteral("(null)");
inline bool isNull(const QString& value) { return value == kNullMarker; }

// Meters and products: one table row for each slot of each arm.
bool isArmSlotTable(const QString& table);
// The arm a row of arm_config, meter_config or product_config belongs to; -1 for
// any other table and for a row past the last arm.
int armOfRow(const QString& table, int row);
// A meter's or product's place on its arm, 0 to 5.
inline int slotOfRow(int row) { return row % kMetersPerArm; }
// A recipe injector row: its recipe and its place within the recipe, from 0.
inline int recipeOfRow(int row) { return row / kInjectorRowsPerRecipe; }
inline int injectorOfRow(int row) { return row % kInjectorRowsPerRecipe; }
inline int firstRowOfRecipe(int recipe) { return recipe * kInjectorRowsPerRecipe; }

// The controller address a row is sent to: its arm's own address for arms, meters
// and products, the controller's for everything else (0: not addressed).
int addressOfRow(const QString& table, int row, const std::array<int, kArms>& armAddress, int comAddress);

// How a row is numbered in a command: not at all, one number from 1, its slot on
// the arm from 1, or its recipe and its injector within the recipe from 1.
enum class RowNumbering { None, One, ArmSlot, RecipeInjector, Unknown };
RowNumbering rowNumbering(const QString& table);
// The row's numbers as sent, each two digits ("03", or "02 05").
QString rowWords(const QString& table, int row);

// The table a column is sent as: the security and prompt columns are kept in other
// tables' rows but the controller knows them under security_config and prompt_config.
bool isSecurityColumn(const QString& column);
bool isPromptColumn(const QString& column);
QString sentTable(const QString& table, const QString& column);

} // namespace ControllerLayout
