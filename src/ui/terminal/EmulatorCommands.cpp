/*
 * Holds the terminal ribbon's two tables as static arrays, a panel table and a command table, and
 * answers queries on them. Each command names its panel by a PanelIndex value, which is also its
 * position in kPanels. panels() and commands() hand out both arrays whole. find() maps a button
 * number back to its entry. buttonString() and commandLineText() turn an entry into the button's
 * text and the text its click puts on the command line. Nothing here changes after start-up, so
 * the functions need no set-up and can be called in any order.
 */
#include "ui/terminal/EmulatorCommands.h"

namespace EmulatorCommands {

namespace {

    // Each enumerator's value is used as an index into kPanels and is stored in Command::panel.
    // The enumerators and the rows of kPanels must therefore stay in the same order: inserting or
    // reordering one without the other moves commands under the wrong panel name and keytip.
    enum PanelIndex {
        // Value 0 names kPanels[0], shown as "Delivery Status" with keytip "zds". It groups the
        // alarm, status, flow rate and load-average queries that open the command table.
        DeliveryStatus,
        // Value 1 names kPanels[1], "Batch/Trans" with keytip "zbt". It covers authorising,
        // presetting and ending batches and transactions and reading back their volumes.
        BatchTrans,
        // Value 2 names kPanels[2], "Recipe" with keytip "zr". It covers allocating, switching and
        // querying recipes, plus the two injector commands.
        Recipe,
        // Value 3 names kPanels[3], "System Info" with keytip "zs". It covers registers, the card
        // reader and driver database, the clock and the keypad.
        SystemInfo,
        // Value 4 names kPanels[4], "Configuration" with keytip "zp". It covers program-mode
        // parameters and their security levels, analog values, relays, and starting and stopping
        // arms.
        Configuration,
        // Value 5 names kPanels[5], "Reports/Logs" with keytip "zrl". It covers event and
        // program-change recall, power-fail time and totals.
        ReportsLogs,
        // Value 6 names kPanels[6], "Diagnostics" with keytip "zd". It holds only the two
        // control-valve commands VC and VD.
        Diagnostics,
        // Value 7 names kPanels[7], "WritePrompt" with keytip "zwp". It holds the commands that
        // write text on the controller's display lines.
        WritePrompt,
        // Value 8 is the last, naming kPanels[8], "Miscellaneous" with keytip "zm". A new panel
        // added after it needs a ninth kPanels row at the matching position.
        Miscellaneous
    };

    // Rows pair a panel's caption with its keytip, in PanelIndex order. The keytips are distinct
    // from each other and from the category keytip "T" that EmulatorCommands.h returns.
    const Panel kPanels[] = {
        { "Delivery Status", "zds" },
        { "Batch/Trans", "zbt" },
        { "Recipe", "zr" },
        { "System Info", "zs" },
        { "Configuration", "zp" },
        { "Reports/Logs", "zrl" },
        { "Diagnostics", "zd" },
        { "WritePrompt", "zwp" },
        { "Miscellaneous", "zm" },
    };

    // In the order the ribbon shows them.
    const Command kCommands[] = {
        { DeliveryStatus, "AR", 32843, false, "Alarm Reset",
            "AR - Resets all alarms (if none specified).\r"
            "AR <alarm_code> <directory> - Resets specified alarm.\r"
            "AR <alarm_code> <inj_alarm> <inj_num> - Resets specified alarm for specified Injector." },
        { DeliveryStatus, "BA", 32847, true, "Bay Assignment", "BA - Returns the bay the arm is assigned to." },
        { DeliveryStatus, "EA", 32862, false, "Enquire Alarms",
            "EA - Returns the alarms active on the arm.\r"
            "EA <directory> - Returns the alarms active in the specified directory." },
        { DeliveryStatus, "EE", 32864, true, "Enquire Status Extended",
            "EE - Returns the state of the extended condition flags as a bit field." },
        { DeliveryStatus, "EQ", 32865, true, "Enquire Status",
            "EQ - Returns the state of condition flags as a bit field." },
        { DeliveryStatus, "FL", 32869, false, "Request Flow Rate",
            "FL - Returns the current flow rate of the arm.\r"
            "FL <meter_num> - Returns the current flow rate of the specified meter." },
        { DeliveryStatus, "LC", 32944, false, "Requests Load Reference Density",
            "LC - Returns the reference density of the current load.\r"
            "LC <component_num> - Returns the reference density of the specified component." },
        { DeliveryStatus, "LD", 32876, false, "Requests Load Average Density",
            "LD - Returns the average density of the current load.\r"
            "LD <component_num> - Returns the average density of the specified component." },
        { DeliveryStatus, "LP", 32877, false, "Requests Load Average Pressure",
            "LP - Returns the average pressure of the current load.\r"
            "LP <meter_num> - Returns the average pressure at the specified meter." },
        { DeliveryStatus, "LT", 32880, false, "Requests Load Average Temperature",
            "LT - Returns the average temperature of the current load.\r"
            "LT <component_num> - Returns the average temperature of the specified component." },
        { DeliveryStatus, "RA", 32897, false, "Request Alarms",
            "RA - Returns the codes of all active alarms.\r"
            "RA <directory> - Returns the codes of the alarms active in the specified directory." },
        { DeliveryStatus, "RE", 32901, false, "Reset status flags",
            "RE - Resets every status flag that can be reset.\r"
            "RE <flag> - Resets the specified status flag." },
        { DeliveryStatus, "RQ", 32907, false, "Request Flow Rate",
            "RQ - Returns the requested flow rate of the arm.\r"
            "RQ <meter_num> - Returns the requested flow rate of the specified meter." },
        { DeliveryStatus, "RS", 32909, true, "Request Status",
            "RS - Returns the arm's status as a list of two-letter status codes." },

        { BatchTrans, "AP", 32842, false, "Authorize to Preset",
            "AP <amount> - Authorizes the arm and presets the specified amount.\r"
            "AP <amount> <recipe_num> - Authorizes the arm and presets the amount of the specified recipe." },
        { BatchTrans, "AT", 32844, false, "Requests Additive Volumes by Transaction",
            "AT - Returns the additive volumes of the current transaction.\r"
            "AT <trans_num> - Returns the additive volumes of the specified transaction." },
        { BatchTrans, "AU", 32845, false, "Authorize",
            "AU - Authorizes the arm for a load without a preset.\r"
            "AU <recipe_num> - Authorizes the arm for the specified recipe." },
        { BatchTrans, "AV", 32846, false, "Requests Additive Batch Volumes",
            "AV - Returns the additive volumes of the current batch.\r"
            "AV <batch_num> - Returns the additive volumes of the specified batch." },
        { BatchTrans, "EB", 32863, true, "End Batch", "EB - Ends the current batch." },
        { BatchTrans, "ET", 32868, true, "End Transaction", "ET - Ends the current transaction." },
        { BatchTrans, "PN", 32890, false, "Vapor Recovery Net Mass for Batch",
            "PN - Returns the vapor recovery net mass of the current batch.\r"
            "PN <batch_num> - Returns the vapor recovery net mass of the specified batch." },
        { BatchTrans, "PP", 32891, false, "Print Report to Printer",
            "PP <report_num> - Prints the specified report on the controller's printer." },
        { BatchTrans, "PT", 32894, false, "Print Transaction to Host",
            "PT - Sends the report of the current transaction to the host.\r"
            "PT <trans_num> - Sends the report of the specified transaction to the host." },
        { BatchTrans, "PX", 32896, false, "Vapor Recovery Net Mass for Transaction",
            "PX - Returns the vapor recovery net mass of the current transaction.\r"
            "PX <trans_num> - Returns the vapor recovery net mass of the specified transaction." },
        { BatchTrans, "RB", 32898, false, "Request Batch",
            "RB - Returns the volumes of the current batch.\r"
            "RB <batch_num> - Returns the volumes of the specified batch." },
        { BatchTrans, "RP", 32906, true, "Request Preset Amount",
            "RP - Returns the preset amount of the current batch." },
        { BatchTrans, "RT", 32910, false, "Request Transaction Volume",
            "RT - Returns the volumes of the current transaction.\r"
            "RT <trans_num> - Returns the volumes of the specified transaction." },
        { BatchTrans, "SB", 32912, false, "Authorize and Set Batch Amount",
            "SB <amount> - Authorizes the arm and sets the amount of the batch.\r"
            "SB <amount> <recipe_num> - Authorizes the arm and sets the amount of a batch of the specified recipe." },
        { BatchTrans, "SF", 32914, false, "Authorize and Set Fixed Batch Amount",
            "SF <amount> - Authorizes the arm and sets a batch amount the driver cannot change.\r"
            "SF <amount> <recipe_num> - Authorizes the arm and sets a fixed amount of a batch of the specified "
            "recipe." },
        { BatchTrans, "TA", 32921, false, "Limit Transaction Amount",
            "TA <amount> - Limits the total amount of the current transaction." },
        { BatchTrans, "TN", 32924, false, "Request Transaction Number",
            "TN - Returns the number of the current transaction.\r"
            "TN <index> - Returns the number of the transaction that many before the current one." },
        { BatchTrans, "VB", 32928, false, "Vapor Recovered Mass",
            "VB - Returns the vapor recovered mass of the current batch.\r"
            "VB <batch_num> - Returns the vapor recovered mass of the specified batch." },
        { BatchTrans, "VX", 32932, false, "Vapor Recovered Mass",
            "VX - Returns the vapor recovered mass of the current transaction.\r"
            "VX <trans_num> - Returns the vapor recovered mass of the specified transaction." },

        { Recipe, "AB", 32839, false, "Allocate Recipes",
            "AB <recipe_num> ... - Allows only the listed recipes on the arm.\r"
            "AB 0 - Allows every recipe on the arm again." },
        { Recipe, "IC", 32874, false, "Injector Command",
            "IC <inj_num> <command> - Sends the command to the specified injector." },
        { Recipe, "IR", 32875, true, "Injector Response", "IR - Returns the last response received from an injector." },
        { Recipe, "MP", 32882, false, "Minimum Preset",
            "MP - Returns the minimum preset amount.\r"
            "MP <amount> - Sets the minimum preset amount." },
        { Recipe, "NR", 32885, false, "New Recipe",
            "NR <recipe_num> - Switches the current batch to the specified recipe." },
        { Recipe, "RC", 32899, false, "Recipe Composition",
            "RC <recipe_num> - Returns the component percentages of the specified recipe." },
        { Recipe, "RF", 32902, false, "Recipe Flow Rates",
            "RF <recipe_num> - Returns the flow rates set for the specified recipe." },
        { Recipe, "RL", 32904, false, "Show Recipes Loaded",
            "RL - Returns the recipes loaded in the current transaction.\r"
            "RL <trans_num> - Returns the recipes loaded in the specified transaction." },
        { Recipe, "RN", 32905, false, "Show Recipe Numbers",
            "RN - Returns the numbers of the recipes in use.\r"
            "RN <recipe_num> - Returns the name of the specified recipe." },
        { Recipe, "RR", 32908, true, "Request Current Recipe Number",
            "RR - Returns the number of the current recipe." },
        { Recipe, "SR", 32916, true, "Request Recipes Currently Allocated",
            "SR - Returns the recipes currently allocated to the arm." },

        { SystemInfo, "BR", 32848, false, "Boolean/Algebraic Register Read",
            "BR <register> - Returns the value of the specified register." },
        { SystemInfo, "BW", 32849, false, "Boolean/Algebraic Register Write",
            "BW <register> <value> - Writes the value into the specified register." },
        { SystemInfo, "CD", 32850, false, "Card Reader Data",
            "CD - Returns the data of the last card read.\r"
            "CD <reader_num> - Returns the data of the last card read by the specified reader." },
        { SystemInfo, "CF", 32851, true, "Hardware Configuration",
            "CF - Returns the controller's hardware configuration." },
        { SystemInfo, "CP", 32852, false, "Contaminant Percentage",
            "CP - Returns the contaminant percentage of the current batch.\r"
            "CP <batch_num> - Returns the contaminant percentage of the specified batch." },
        { SystemInfo, "DD", 32856, false, "Delete Driver Card Data",
            "DD <card_num> - Deletes the specified card from the driver database." },
        { SystemInfo, "DI", 32857, false, "Insert Driver Card Data",
            "DI <card_num> <pin> - Adds the card with its PIN to the driver database.\r"
            "DI <card_num> <pin> <lockout> - Adds the card with its PIN and lockout state to the driver database." },
        { SystemInfo, "DQ", 32858, false, "Query Driver Card Data",
            "DQ <card_num> - Returns the driver database entry of the specified card." },
        { SystemInfo, "DU", 32859, false, "Update Driver Database in Nonvolatile Memory",
            "DU - Writes the driver database into nonvolatile memory." },
        { SystemInfo, "GD", 32871, false, "Get Date/Time", "GD - Returns the controller's date and time." },
        { SystemInfo, "GK", 32872, false, "Get key", "GK - Returns the last key pressed on the keypad." },
        { SystemInfo, "GP", 32873, false, "Get Prom CRC", "GP - Returns the check sum of the program memory." },
        { SystemInfo, "RK", 32903, false, "Read Keypad Data", "RK - Returns the data entered on the keypad." },
        { SystemInfo, "SD", 32913, false, "Set Date/Time", "SD <date> <time> - Sets the controller's date and time." },

        { Configuration, "AN", 32840, false, "Read Analog Engineering Value",
            "AN <input_num> - Returns the engineering value of the specified analog input." },
        { Configuration, "AO", 32841, false, "Set General-Purpose Analog Output Engineering Value",
            "AO <output_num> <value> - Sets the specified general-purpose analog output to the engineering value." },
        { Configuration, "LO", 32878, true, "Log Out of Program Mode",
            "LO - Logs the controller out of program mode." },
        { Configuration, "OR", 32887, false, "Output Relay",
            "OR <relay_num> - Returns the state of the specified output relay.\r"
            "OR <relay_num> <state> - Switches the specified output relay on (1) or off (0)." },
        { Configuration, "PC", 32888, false, "Program Code Change",
            "PC <directory> <param_num> <new_value> - Facilitates modification of program mode parameters by "
            "specifying the major "
            "directory, program code number, and new value.\r"
            "PC <directory> <param_num> +<new_value> - '+' indicates significant digits to the right of the decimal "
            "point in the "
            "<new_value>." },
        { Configuration, "PV", 32895, false, "Program Code Value",
            "PV <directory> <param_num> - Returns the value of the specified program mode parameter." },
        { Configuration, "SA", 32911, true, "Start via Communications", "SA - Starts the arm as its start key would." },
        { Configuration, "SP", 32915, true, "Stop All Arms", "SP - Stops every arm of the controller." },
        { Configuration, "ST", 32918, true, "Stop Single Arm", "ST - Stops the addressed arm." },
        { Configuration, "XC", 32940, false, "Change Parameter Security Level",
            "XC <directory> <param_num> <level> - Sets the security level of the specified program mode parameter." },
        { Configuration, "XV", 32941, false, "Read Parameter Security Level",
            "XV <directory> <param_num> - Returns the security level of the specified program mode parameter." },
        { Configuration, "XR", 32946, false, "Change Parameter Security Level",
            "XR <param_code> <level> - Sets the security level of the parameter with the specified code." },
        { Configuration, "XW", 32947, false, "Read Parameter Security Level",
            "XW <param_code> - Returns the security level of the parameter with the specified code." },

        { ReportsLogs, "ER", 32866, false, "Event Recall",
            "ER - Returns the most recent event.\r"
            "ER <event_num> - Returns the specified event." },
        { ReportsLogs, "ES", 32867, false, "Event Sequence Number",
            "ES - Returns the sequence number of the most recent event." },
        { ReportsLogs, "PF", 32889, true, "Request Power Fail Time",
            "PF - Returns the date and time of the last power failure." },
        { ReportsLogs, "PR", 32892, false, "Program Change Event Recall",
            "PR - Returns the most recent program change.\r"
            "PR <event_num> - Returns the specified program change." },
        { ReportsLogs, "PS", 32893, false, "Program Change Sequence Number",
            "PS - Returns the sequence number of the most recent program change." },
        { ReportsLogs, "RD", 32900, false, "Request Analog Input Value",
            "RD <input_num> - Returns the raw value of the specified analog input." },
        { ReportsLogs, "TI", 32923, false, "Request Prompt Data",
            "TI - Returns the data entered at the last prompt.\r"
            "TI <prompt_num> - Returns the data entered at the specified prompt." },
        { ReportsLogs, "VT", 32931, false, "Non-resettable Total",
            "VT - Returns the non-resettable totals of the arm.\r"
            "VT <meter_num> - Returns the non-resettable totals of the specified meter." },

        { Diagnostics, "VC", 32929, false, "Control Valve Solenoid Actuation Diagnostic Counters",
            "VC - Returns the solenoid actuation counters of the arm's control valve.\r"
            "VC <valve_num> - Returns the solenoid actuation counters of the specified control valve." },
        { Diagnostics, "VD", 32930, false, "Valve Diagnostic Data",
            "VD - Returns the diagnostic data of the arm's control valve.\r"
            "VD <valve_num> - Returns the diagnostic data of the specified control valve." },

        { WritePrompt, "WA", 32933, false, "Write Prompt to 2nd Line of Display",
            "WA <text> - Writes the text on the 2nd line of the display." },
        { WritePrompt, "WB", 32934, false, "Write Prompt to 3rd Line of Display",
            "WB <text> - Writes the text on the 3rd line of the display." },
        { WritePrompt, "WC", 32935, false, "Write Prompt to 4th Line of Display",
            "WC <text> - Writes the text on the 4th line of the display." },
        { WritePrompt, "WD", 32936, false, "Write Prompt",
            "WD <text> - Writes the text on the display and waits for keypad entry." },
        { WritePrompt, "WE", 32945, false, "Write Prompt to 5th Line of Display",
            "WE <text> - Writes the text on the 5th line of the display." },
        { WritePrompt, "WP", 32937, false, "Write Delayed Prompt",
            "WP <seconds> <text> - Writes the text on the display and waits up to the given seconds for keypad "
            "entry." },
        { WritePrompt, "WQ", 32938, false, "Write Delayed Prompt with Security Echo",
            "WQ <seconds> <text> - As WP, but the keys entered show as '*'." },
        { WritePrompt, "WX", 32939, false, "Write Prompt with Security Echo",
            "WX <text> - As WD, but the keys entered show as '*'." },

        { Miscellaneous, "DA", 32855, true, "Release Keypad and Display",
            "DA - Hands the keypad and display back to the controller." },
        { Miscellaneous, "DS", 32860, false, "Density Sample Data",
            "DS - Returns the density samples of the current batch.\r"
            "DS <sample_num> - Returns the specified density sample." },
        { Miscellaneous, "DY", 32861, false, "Dynamic Displays",
            "DY <display_num> - Shows the specified dynamic display." },
        { Miscellaneous, "LS", 32879, false, "Last Density Sample for Batch",
            "LS - Returns the last density sample of the current batch." },
        { Miscellaneous, "MS", 32884, false, "Move Swing Arm",
            "MS <position> - Moves the swing arm to the specified position." },
        { Miscellaneous, "OA", 32886, true, "Other Address",
            "OA - Returns the other address the controller answers to." },
        { Miscellaneous, "SW", 32920, true, "Swing Arm Position", "SW - Returns the position of the swing arm." },
    };

} // namespace

// The span covers the static array, so it stays valid for the whole program and its size follows
// the array. Adding a row to kPanels needs no change here.
std::span<const Panel> panels() { return kPanels; }

// The order of the span is the order of kCommands. The entries of each panel sit together there,
// which lets a caller that walks the span build one panel after another without sorting. The
// button numbers, however, do not rise along it.
std::span<const Command> commands() { return kCommands; }

// Looks up the button whose number is id, for example 32843, which yields the AR entry.
const Command* find(int id)
{
    // A plain scan over every entry is used because the numbers are not sorted in table order. For
    // example, LC (32944) sits among the 328xx Delivery Status numbers and XR, XW follow XV, so
    // neither a binary search nor indexing by id - kFirstId would find the right row.
    for (const Command& c : kCommands) {
        // The first entry with that number wins. A number repeated in the table would hide every
        // later entry that carries it.
        if (c.id == id)
            return &c;
    }
    // This is also reached for numbers that pass isCommandId but have no button. For example,
    // kFirstId itself (32838) and kLastId (32950) both lie in the range, yet neither appears in
    // the table. Callers must check for nullptr even after the range test.
    return nullptr;
}

// Builds the text that carries everything the button shows: the argument forms first, then the
// title after a line feed.
QString buttonString(const Command& command)
{
    // The argument forms keep their own carriage-return separators, so only the title is split off
    // by the '\n'. For EB the result is "EB - Ends the current batch.\nEnd Batch". The table holds
    // plain ASCII, which is why fromLatin1 is used.
    return QString::fromLatin1(command.description) + QLatin1Char('\n') + QString::fromLatin1(command.title);
}

// Builds what clicking a command's button writes into the command line.
QString commandLineText(const Command& command)
{
    // A command with atOnce ends in "\r\n", like a line typed and entered, so it goes out without
    // waiting. Every other command ends in a blank, ready for its arguments. For example, BA gives
    // "BA\r\n" and AR gives "AR ". Every at-once entry has only an argument-free form, but some
    // argument-free entries such as GD still end in a blank.
    return QString::fromLatin1(command.mnemonic) + (command.atOnce ? QStringLiteral("\r\n") : QStringLiteral(" "));
}

} // namespace EmulatorCommands
