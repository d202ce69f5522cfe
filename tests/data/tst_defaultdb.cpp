// Checks the built default databases against the facts the program relies on:
// fixed ids and screen numbers, the layout of the literal and card tables, and
// that every editable parameter carries complete metadata.
#include "core/db/CDbSQLite.h"
#include "core/model/CMetadata.h"
#include "core/model/CParamLoader.h"

#include <QtTest>

#include <sqlite3.h>

namespace {

// Chooses the connection a fact runs on: Config uses m_config and Drivers uses m_drivers.
// facts_data stores it as an int and facts casts it back.
enum class Db { Config, Drivers };

// A parameter row joined with its column, table and display name.
#define PARAMS                                                                                                         \
    " var_columns v JOIN core_columns c ON v.column_id = c.core_columns_id"                                            \
    " JOIN core_tables t ON v.table_id = t.core_tables_id"                                                             \
    " LEFT JOIN core_literals d ON d.core_literals_id = v.description_literal_id"                                      \
    " LEFT JOIN core_literals h ON h.core_literals_id = v.help_literal_id "
// Pastes the name between quotes by literal concatenation, so it works only with string literals
// that hold no quote. The subquery yields the table id, or NULL when no table has that name, and a
// comparison with NULL matches nothing.
#define TABLE(name) "(SELECT core_tables_id FROM core_tables WHERE table_name = '" name "')"
// Gives the var_columns id of one column of one table; the facts use two of these as the ends of
// an id range. A missing column gives NULL, so the range is empty, a group_concat over it is NULL,
// and that reads as empty text and fails the comparison.
#define VCID(table, column)                                                                                            \
    "(SELECT v.var_columns_id FROM var_columns v JOIN core_columns c"                                                  \
    " ON v.column_id = c.core_columns_id WHERE v.table_id = " TABLE(table) " AND c.column_name = '" column "')"
// Gives the enumeration group of one column, so a choice list can be read without knowing its
// group number.
#define GROUP_OF(table, column)                                                                                        \
    "(SELECT v.enumeration_group_id FROM var_columns v JOIN core_columns c"                                            \
    " ON v.column_id = c.core_columns_id WHERE v.table_id = " TABLE(table) " AND c.column_name = '" column "')"
// The screens-of-a-table query of the document, without ORDER BY.
#define SCREENS(table)                                                                                                 \
    "(SELECT english, var_num FROM core_literals, var_screens, var_columns"                                            \
    " WHERE var_columns.table_id = " TABLE(table) " AND core_literals.core_literals_id = var_screens.screen_lit_id"    \
                                                  " AND var_screens.var_screens_id = var_columns.screen_id"            \
                                                  " AND var_columns.screen_index = 1)"
// Works like SCREENS for system_config but also takes any first column on screen 26, whatever its
// table; each row is a screen's name, id and number.
#define SYSTEM_SCREENS                                                                                                 \
    "(Select english, var_screens_id, var_num FROM var_screens, var_columns, core_literals"                            \
    " WHERE (table_id = " TABLE(                                                                                       \
        "system_config") " OR var_screens.var_screens_id = 26)"                                                        \
                         " AND core_literals.core_literals_id = var_screens.screen_lit_id"                             \
                         " AND var_screens.var_screens_id = var_columns.screen_id AND var_columns.screen_index = 1)"
// Joins the names of a table's offset columns in core_columns id order, using the same five names
// that the table information query counts. A table with none gives NULL, which reads as empty.
#define OFFSETS(table)                                                                                                 \
    "(SELECT group_concat(column_name) FROM (SELECT column_name FROM core_columns"                                     \
    " WHERE table_id = " TABLE(                                                                                        \
        table) " AND column_name IN"                                                                                   \
               " ('arm_no', 'prd_no', 'recipe_no', 'inj_no', 'mtr_no') ORDER BY core_columns_id))"

// One expectation on a default database: a query whose first value must equal a fixed text.
struct Fact {
    // Also used as the test row name in facts_data.
    const char* name;
    Db db;
    const char* sql; // first column of the first row is compared
    // Compared as text, so a count reads as its digits and a true comparison reads as 1.
    const char* expected;
};

// Each fact is one query with one value. Where a query returns several rows or columns, as the
// load arm layout one does, only the first value is compared, in the order SQLite returns rows
// without ORDER BY. A query that returns no row reads as empty text, so facts that expect 0 use
// COUNT, which always returns a row. A database whose counts, ids or screen numbers differ from
// these fails the matching row.
const Fact kFacts[] = {
    // revision and literal layout
    { "revision is 1.4.0", Db::Config, "SELECT brivane_revision FROM core_revisions", "66560" },
    { "one revision row", Db::Config, "SELECT COUNT(*) FROM core_revisions", "1" },
    { "controller revision answers", Db::Config, "SELECT tarn4_revision > 0 FROM core_revisions;", "1" },
    { "literal columns by position", Db::Config,
        "SELECT (SELECT name FROM pragma_table_info('core_literals') WHERE cid = 0) || ','"
        " || (SELECT name FROM pragma_table_info('core_literals') WHERE cid = 2) || ','"
        " || (SELECT name FROM pragma_table_info('core_literals') WHERE cid = 3)",
        "core_literals_id,english,user" },
    { "languages are literal columns after user", Db::Config,
        "SELECT COUNT(*) FROM core_languages WHERE column_name <> 'english' AND column_name NOT IN"
        " (SELECT name FROM pragma_table_info('core_literals') WHERE cid >= 4)",
        "0" },
    { "at least two further languages", Db::Config,
        "SELECT COUNT(*) >= 2 FROM core_languages WHERE column_name <> 'english'", "1" },
    { "report editor describes in english", Db::Config, "SELECT column_name FROM core_languages;", "english" },
    { "first literal row is the empty text", Db::Config,
        "SELECT core_literals_id || '[' || english || ']' FROM core_literals", "0[]" },
    { "common texts are translated", Db::Config,
        "SELECT german || '/' || spanish FROM core_literals WHERE english = 'Yes'", "Ja/Sí" },

    // tables
    { "parameter tables", Db::Config, "SELECT COUNT(*) FROM core_tables WHERE table_type = 'parameters'", "24" },
    { "parameter tables live in the parameter database", Db::Config,
        "SELECT COUNT(*) FROM core_tables WHERE table_type = 'parameters' AND database_name <> 'pDB'", "0" },
    { "run-time tables are not migrated", Db::Config,
        "SELECT COUNT(*) FROM core_tables WHERE table_type <> 'parameters' AND database_name = 'pDB'", "0" },
    { "load arm layout is the first directory", Db::Config,
        "Select table_name,core_tables_id,max_rows FROM core_tables WHERE table_type='parameters'", "load_arm_layout" },
    { "table numbers fit in a byte", Db::Config, "SELECT MAX(core_tables_id) < 256 FROM core_tables", "1" },
    { "no data table is taken for metadata", Db::Config,
        "SELECT COUNT(*) FROM core_tables WHERE table_name LIKE '%core%' OR table_name LIKE '%var%'", "0" },
    { "every table has a display name", Db::Config,
        "SELECT COUNT(*) FROM core_tables WHERE core_tables_id NOT IN (SELECT table_id FROM table_lits)", "0" },
    { "arms", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'arm_config'", "6" },
    { "meters", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'meter_config'", "36" },
    { "products", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'product_config'", "36" },
    { "recipes", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'recipe_config'", "50" },
    { "recipe injectors", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'recipe_inj_config'",
        "1200" },
    { "injectors", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'injector_config'", "24" },
    { "injector flow controls", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'inj_fc_config'",
        "4" },
    { "user alarms", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'user_alarm_config'", "10" },
    { "serial ports", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'serial_port_config'", "4" },
    { "bays", Db::Config, "SELECT max_rows FROM core_tables WHERE table_name = 'bay_config'", "2" },
    { "digital inputs", Db::Config, "SELECT max_rows >= 43 FROM core_tables WHERE table_name = 'dig_in_config'", "1" },
    { "arm rows are named Arm", Db::Config,
        "SELECT english FROM core_literals, core_table_row_desc_lits where table_id=" TABLE(
            "arm_config") " and (core_literals_id=literal_id_1 or core_literals_id=literal_id_2 or "
                          "core_literals_id=literal_id_3)"
                          " AND english <> ''",
        "Arm" },
    { "meter rows are named Meter", Db::Config,
        "SELECT english FROM core_literals, core_table_row_desc_lits where table_id=" TABLE(
            "meter_config") " and core_literals_id=literal_id_1",
        "Meter" },
    { "product rows are named Product", Db::Config,
        "SELECT english FROM core_literals, core_table_row_desc_lits where table_id=" TABLE(
            "product_config") " and core_literals_id=literal_id_1",
        "Product" },
    { "recipe injector offsets", Db::Config, "SELECT " OFFSETS("recipe_inj_config"), "recipe_no,inj_no" },
    { "meter offsets", Db::Config, "SELECT " OFFSETS("meter_config"), "arm_no,mtr_no" },
    { "product offsets", Db::Config, "SELECT " OFFSETS("product_config"), "arm_no,prd_no" },
    { "batch offsets", Db::Config, "SELECT " OFFSETS("batch_data"), "arm_no,recipe_no" },
    { "batch product offsets", Db::Config, "SELECT " OFFSETS("batch_product_data"), "arm_no,prd_no" },

    // fixed ids
    { "first recipe injector column is 673", Db::Config,
        "SELECT MIN(var_columns_id) FROM var_columns WHERE table_id = " TABLE("recipe_inj_config"), "673" },
    { "673 is the injector number", Db::Config,
        "SELECT c.column_name || '=' || d.english FROM" PARAMS "WHERE v.var_columns_id = 673", "inj_no=Inj" },
    { "arm layout numbered three by three", Db::Config,
        "SELECT group_concat(column_name) FROM (SELECT c.column_name FROM" PARAMS
        "WHERE v.var_columns_id BETWEEN " VCID("load_arm_layout", "arm1_config") " AND " VCID(
            "load_arm_layout", "arm1_config") " + 17 ORDER BY v.var_columns_id)",
        "arm1_config,arm1_num_prds,arm1_ratio_prds,arm2_config,arm2_num_prds,arm2_ratio_prds,"
        "arm3_config,arm3_num_prds,arm3_ratio_prds,arm4_config,arm4_num_prds,arm4_ratio_prds,"
        "arm5_config,arm5_num_prds,arm5_ratio_prds,arm6_config,arm6_num_prds,arm6_ratio_prds" },
    { "layout codes as the controller numbers them", Db::Config,
        "SELECT group_concat(code) FROM (SELECT v.code FROM" PARAMS "WHERE t.table_name = 'load_arm_layout'"
        " AND c.column_name IN ('num_physical_arms', 'arm1_config', 'arm1_num_prds', 'arm2_config', 'arm6_num_prds',"
        " 'arm1_ratio_prds', 'arm6_ratio_prds') ORDER BY v.var_columns_id)",
        "1,2,3,14,4,13,19" },
    { "injector count is configuration code 20", Db::Config,
        "SELECT category || code FROM var_param_codes WHERE table_name = 'inj_sys_config'"
        " AND column_name = 'num_inj_used'",
        "CF20" },
    { "recipe arm and name are codes 1 and 2", Db::Config,
        "SELECT group_concat(code) FROM (SELECT v.code FROM" PARAMS "WHERE t.table_name = 'recipe_config'"
        " AND c.column_name IN ('recipe_used', 'recipe_name') ORDER BY v.var_columns_id)",
        "1,2" },
    { "product label is code 101", Db::Config,
        "SELECT v.code FROM" PARAMS "WHERE t.table_name = 'product_config' AND c.column_name = 'product_id'", "101" },
    { "prompt id range holds only prompt columns", Db::Config,
        "SELECT COUNT(*) FROM var_columns WHERE var_columns_id BETWEEN " VCID("prompt_config",
            "prompt_mode") " AND " VCID("prompt_config", "prompt_length_5") " AND table_id <> " TABLE("prompt_config"),
        "0" },
    { "prompt id range holds every prompt column", Db::Config,
        "SELECT COUNT(*) FROM var_columns WHERE table_id = " TABLE(
            "prompt_config") " AND var_columns_id NOT BETWEEN " VCID("prompt_config",
            "prompt_mode") " AND " VCID("prompt_config", "prompt_length_5"),
        "0" },
    { "system directory screens fit six slots", Db::Config, "SELECT COUNT(*) FROM " SYSTEM_SCREENS, "6" },
    { "security screen is screen 26", Db::Config,
        "SELECT var_screens_id FROM " SYSTEM_SCREENS " WHERE english = 'Security Directory'", "26" },
    { "security inputs are on the security screen", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE v.screen_id = 26 AND t.table_name = 'security_config'"
        " AND c.column_name IN ('sec_input_1', 'sec_input_2', 'sec1_in_acc_lev', 'sec2_in_acc_lev', 'diag_sec_level')",
        "5" },
    { "security screen carries passcodes and the level switch", Db::Config,
        "SELECT COUNT(*) > 1 FROM" PARAMS "WHERE v.screen_id = 26"
        " AND (c.column_name LIKE '%passcode%' OR c.column_name = 'set_param_sec_levels')",
        "1" },
    { "screen 7 is a system screen", Db::Config,
        "SELECT t.table_name FROM" PARAMS "WHERE v.screen_id = 7 AND v.screen_index = 1", "system_config" },
    { "screen 7 carries print formats", Db::Config,
        "SELECT COUNT(*) > 0 FROM" PARAMS "WHERE v.screen_id = 7 AND c.column_name LIKE '%_format'", "1" },
    { "meter screens in order", Db::Config, "SELECT group_concat(english, '|') FROM " SCREENS("meter_config"),
        "Meter Setup|Valve Control|Density|Solartron Densitometer|Sarasota Densitometer|UGC Densitometer|"
        "Other Densitometer|Meter Linearisation" },
    { "only the density screen is named Density", Db::Config,
        "SELECT COUNT(*) FROM " SCREENS("meter_config") " WHERE english LIKE '%Density%'", "1" },
    { "K20B is on the fourth meter screen", Db::Config,
        "SELECT s.english FROM" PARAMS "JOIN var_screens vs ON vs.var_screens_id = v.screen_id"
        " JOIN core_literals s ON s.core_literals_id = vs.screen_lit_id WHERE c.column_name = 'sol1_k20b'",
        "Solartron Densitometer" },
    { "arm screens", Db::Config, "SELECT COUNT(*) FROM " SCREENS("arm_config"), "4" },
    { "product screens", Db::Config, "SELECT COUNT(*) FROM " SCREENS("product_config"), "5" },
    { "communications screen number", Db::Config, "SELECT var_num FROM " SCREENS("comm_config"), "700" },
    { "split architecture screen number", Db::Config, "SELECT var_num FROM " SCREENS("split_arch"), "1600" },
    { "every directory table has a screen", Db::Config,
        "SELECT COUNT(*) FROM core_tables t WHERE table_type = 'parameters' AND table_name <> 'feature_config'"
        " AND NOT EXISTS (SELECT 1 FROM var_columns v WHERE v.table_id = t.core_tables_id AND v.screen_index = 1)",
        "0" },
    { "one first column per screen", Db::Config,
        "SELECT COUNT(*) FROM (SELECT screen_id, SUM(screen_index = 1) AS n FROM var_columns"
        " WHERE screen_id <> 0 GROUP BY screen_id) WHERE n <> 1",
        "0" },
    { "every screen is named", Db::Config,
        "SELECT COUNT(*) FROM var_screens s LEFT JOIN core_literals l ON l.core_literals_id = s.screen_lit_id"
        " WHERE l.english IS NULL OR l.english = ''",
        "0" },
    { "list headers of row tables", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE v.screen_id <> 0 AND c.column_name = t.table_name || '_id'"
        " AND t.table_name IN ('user_alarm_config', 'serial_port_config', 'injector_config', 'inj_fc_config')",
        "4" },

    // choices
    { "bay functions of digital inputs", Db::Config,
        "SELECT group_concat(english, '|') FROM (SELECT l.english FROM var_enumerations e JOIN core_literals l"
        " ON l.core_literals_id = e.enum_literal_id WHERE e.enum_group = " GROUP_OF(
            "dig_in_config", "dig_in_func") " AND e.enum_value BETWEEN 45 AND 48 ORDER BY e.var_enumerations_id)",
        "Bay Permissive 1|Bay Permissive 2|Bay Emergency Stop|Bay Ground Verification" },
    { "choices stored as position or bit", Db::Config,
        "SELECT COUNT(*) FROM (SELECT e.enum_value AS value, (SELECT COUNT(*) FROM var_enumerations p"
        " WHERE p.enum_group = e.enum_group AND p.var_enumerations_id < e.var_enumerations_id) AS pos"
        " FROM var_enumerations e) WHERE value <> pos AND value <> (1 << pos)",
        "0" },

    // editable parameters
    { "at least 600 editable configuration parameters", Db::Config,
        "SELECT COUNT(*) >= 600 FROM" PARAMS "WHERE v.editor_mask <> 0 AND t.table_type = 'parameters'", "1" },
    { "editable parameters have a display name", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE v.editor_mask <> 0 AND (d.english IS NULL OR d.english = ''"
        " OR d.english IN ('-', 'Meter Type', 'Language Selection'))",
        "0" },
    { "editable parameters have a help sentence", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE v.editor_mask <> 0 AND (h.english IS NULL OR h.english NOT LIKE '_% %.')",
        "0" },
    { "editable parameters have a security level", Db::Config,
        "SELECT COUNT(*) FROM var_columns WHERE editor_mask <> 0 AND var_security NOT BETWEEN 1 AND 5", "0" },
    { "editable parameters have a screen", Db::Config,
        "SELECT COUNT(*) FROM var_columns WHERE editor_mask <> 0"
        " AND screen_id NOT IN (SELECT var_screens_id FROM var_screens)",
        "0" },
    { "editable parameters have a data type", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE v.editor_mask <> 0 AND c.data_type NOT IN"
        " ('INTEGER', 'FLOAT', 'TEXT', 'IPv4', 'SHA256')",
        "0" },
    { "numeric limits are ordered", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE v.editor_mask <> 0 AND c.data_type IN ('INTEGER', 'FLOAT')"
        " AND v.min_value > v.max_value",
        "0" },
    { "choice limits cover the choices", Db::Config,
        "SELECT COUNT(*) FROM var_columns v WHERE v.enumeration_group_id > 0 AND v.max_value + 1 <"
        " (SELECT COUNT(*) FROM var_enumerations e WHERE e.enum_group = v.enumeration_group_id)",
        "0" },
    { "shown parameters have device codes", Db::Config,
        "SELECT COUNT(*) FROM" PARAMS "WHERE t.table_type = 'parameters' AND v.editor_mask <> 0 AND v.code <> 0"
        " AND NOT EXISTS (SELECT 1 FROM var_param_codes p WHERE p.table_name = t.table_name"
        " AND p.column_name = c.column_name AND p.index_value = 1)",
        "0" },
    { "codes are unique within a controller directory", Db::Config,
        "SELECT COUNT(*) FROM (SELECT category, code, index_value FROM var_param_codes"
        " GROUP BY category, code, index_value HAVING COUNT(*) > 1)",
        "0" },
    { "digital inputs have codes per input", Db::Config,
        "SELECT COUNT(DISTINCT index_value) FROM var_param_codes WHERE table_name = 'dig_in_config'", "43" },
    { "passcodes are hashed", Db::Config,
        "SELECT COUNT(*) FROM core_columns WHERE column_name LIKE '%passcode%' AND data_type <> 'SHA256'", "0" },
    { "network settings are addresses", Db::Config,
        "SELECT group_concat(column_name) FROM (SELECT column_name FROM core_columns WHERE table_id = " TABLE(
            "comm_config") " AND data_type = 'IPv4' ORDER BY core_columns_id)",
        "ip_addr,netmask,gateway,dns_server" },
    { "default layout has arms", Db::Config, "SELECT num_physical_arms BETWEEN 1 AND 6 FROM load_arm_layout", "1" },

    // driver database
    { "card columns in order", Db::Drivers,
        "SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('card_reader') ORDER BY cid)",
        "id_number,hid_num,pin,field_1,field_2,field_3" },
    { "saved databases start without cards", Db::Drivers, "SELECT COUNT(*) FROM card_reader", "0" },
    { "sample cards share the card layout", Db::Drivers,
        "SELECT COUNT(*) > 0 AND (SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('sample_cards')"
        " ORDER BY cid)) = 'id_number,hid_num,pin,field_1,field_2,field_3' FROM sample_cards",
        "1" },
};

// Columns that the program names, by table; each must exist in that table.
const struct {
    // Table name exactly as core_tables holds it.
    const char* table;
    // Space-separated names; namedColumnsExist splits on single spaces, so a doubled space would
    // add an empty name that matches nothing.
    const char* columns;
} kNamedColumns[] = {
    { "load_arm_layout",
        "num_physical_arms arm1_config arm1_num_prds arm1_ratio_prds arm2_config arm2_num_prds "
        "arm6_config arm6_num_prds arm6_ratio_prds" },
    { "system_config",
        "date_entry clock_entry mac_address firmware_revision max_arms flow_rate_units flow_rate_desc "
        "dyn_disp_timeout auto_reset_timer dec_comma_sel pulse_mode_type xmit_integrity dens_units" },
    { "security_config",
        "sec_input_1 sec_input_2 sec1_in_acc_lev sec2_in_acc_lev diag_sec_level set_param_sec_levels" },
    { "feature_config", "max_arms" },
    { "alarm_config",
        "clr_able_alarm powerfail_alarm prog_error_alarm addPak1_powerfail addPak2_powerfail "
        "addPak1_diagnostic addPak2_diagnostic aicb1_autodetect aicb2_autodetect aicb1_comm_failed "
        "aicb2_comm_failed bayA_excess_arms bayB_excess_arms prd_mtr_dig_sol_counts "
        "inj_mtr_dig_sol_counts" },
    { "user_alarm_config", "user_alarm_config_id user_alarm_x_config user_alarm_x_message" },
    { "comm_config", "com_lnk_prog ip_addr netmask gateway dns_server network_printer" },
    { "prompt_config",
        "prompt_mode prompts_in_use prompt_timeout prompt_msg_1 prompt_msg_5 prompt_input_type_1 "
        "prompt_input_type_5 prompt_length_1 prompt_length_5 prompt_valid" },
    { "serial_port_config", "serial_port_config_id comm_protocol" },
    { "arm_config",
        "arm_config_id permissive_1_type permissive_1_msg permissive_1_start permissive_2_type "
        "bay_assignment add_stop_disable" },
    { "meter_config", "valve_type ana_p ana_i sol1_k20b" },
    { "product_config", "product_id hm_class_1 hm_class_2 api_table ref_dens ref_dens_units tcoeff_expansion" },
    { "recipe_config", "recipe_used recipe_name hm_class_prod blend_comp1 blend_pct1" },
    { "recipe_inj_config", "inj_no recipe_no inj_vol" },
    { "inj_sys_config", "num_inj_used inj_pulse_mode_type inj_error_count inj_error_reset inj_error_amt" },
    { "injector_config", "injector_config_id inj_plumbing inj_prods" },
    { "inj_fc_config", "inj_fc_config_id inj_api_table inj_dens_units" },
    { "bay_config",
        "bay_perm_1_type bay_perm_1_msg bay_perm_1_start bay_perm_2_type bay_perm_2_msg "
        "bay_perm_2_start bay_id rep_sel_bay rep_print_time_bay rep_int_bay rep_res_bay "
        "rep_pages_bay rep_hm_bay" },
    { "pulse_in_config", "pulse_in_func pulse_in_arm pulse_in_mtr" },
    { "dig_in_config", "dig_in_func" },
    { "batch_product_data", "prd_avg_frate" },
    { "Bool_dig_in_status", "dig_in_state" },
    { "Bool_dig_out_status", "dig_out_state" },
};

// Tables named by the program beside those above.
const char* const kNamedTables[] = {
    "pulse_out_config",
    "dig_out_config",
    "analog_io_config",
    "split_arch",
    "batch_data",
    "batch_setup",
    "arm_live_data",
    "trans_arm_data",
    "trans_bay_data",
    "product_live_data",
    "product_nonresets",
    "recipe_profile",
    "recipe_nonresets",
    "Bool_product_alarms",
    "prove",
    "prove_run",
    "prove_inj",
    "general_purpose",
};

// Queries the program runs on the default file, with their numbers filled in.
const struct {
    // Row name in programQueriesRun_data.
    const char* name;
    // Run as written on the read-only handle; only whether it prepares and yields a first row is
    // checked. In LIKE, a doubled % is two wildcards and matches what a single one does.
    const char* sql;
} kProgramQueries[] = {
    { "screens of a table", "SELECT english, var_num FROM " SCREENS("product_config") },
    { "row descriptions",
        "SELECT english FROM core_literals, core_table_row_desc_lits where table_id=" TABLE(
            "recipe_config") " \t\t\t\t\t\t\t\tand (core_literals_id=literal_id_1 or core_literals_id=literal_id_2 or "
                             "core_literals_id=literal_id_3)" },
    { "column numbers",
        "select core_columns.table_id, table_name, column_name, var_columns_id from core_columns left join var_columns "
        "left join core_tables where var_columns.column_id = core_columns_id and core_tables_id = "
        "core_columns.table_id "
        "order by core_columns.table_id asc" },
    { "parameter keys",
        "SELECT core_tables.core_tables_id, core_columns.core_columns_id, core_tables.table_name, "
        "core_columns.column_name FROM core_columns LEFT JOIN core_tables ON core_columns.table_id = "
        "core_tables.core_tables_id LEFT JOIN var_columns ON core_columns.core_columns_id = var_columns.column_id "
        "WHERE core_columns.column_name NOT LIKE table_name || '_id' AND core_tables.table_name NOT LIKE 'core_%%' "
        "AND core_tables.table_name NOT LIKE 'var_%%' AND NOT var_columns.editor_mask = 0 ORDER BY "
        "core_tables.core_tables_id ASC, core_columns.core_columns_id ASC" },
    { "table information",
        "SELECT (CASE WHEN count_cols.offset_count IS NOT NULL THEN count_cols.offset_count ELSE 0 END) AS count, "
        "core_tables.table_name, core_tables.core_tables_id, core_tables_row_lits.english FROM core_tables, table_lits "
        "LEFT JOIN (   SELECT COUNT(core_columns.column_name) AS offset_count, core_columns.table_id AS table_id   "
        "FROM core_columns   WHERE core_columns.column_name IN ('arm_no', 'prd_no', 'recipe_no', 'inj_no', "
        "'mtr_no')   GROUP BY core_columns.table_id ) AS count_cols ON core_tables.core_tables_id = "
        "count_cols.table_id LEFT JOIN core_literals AS core_tables_row_lits ON core_tables_row_lits.core_literals_id "
        "= table_lits.literal_id WHERE core_tables.table_name NOT LIKE '%core%' AND core_tables.table_name NOT LIKE "
        "'%var%' AND table_lits.table_id = core_tables.core_tables_id ORDER BY core_tables.core_tables_id ASC" },
    { "start-up parameters of a table",
        "Select var_columns_id, column_id, english, enumeration_group_id, description_literal_id, help_literal_id, "
        "units_of_measure_id, significant_digits, radix_location, max_value, min_value, data_type, column_name, "
        "table_name, max_rows, var_columns.table_id, var_security, code, comment FROM var_columns LEFT JOIN "
        "core_columns ON var_columns.column_id = core_columns.core_columns_id LEFT JOIN core_tables ON "
        "var_columns.table_id = core_tables.core_tables_id LEFT JOIN core_literals ON "
        "var_columns.description_literal_id = core_literals.core_literals_id WHERE NOT (column_name LIKE '%passcode%' "
        "AND core_columns.data_type = 'SHA256') AND core_columns.column_name NOT LIKE table_name || '_id' AND "
        "core_tables_id = " TABLE(
            "security_config") " AND NOT editor_mask = 0 ORDER BY core_columns.core_columns_id ASC" },
    { "report tables",
        "SELECT DISTINCT core_tables_id, table_name, table_type, max_rows, core_table_lits.english FROM var_columns, "
        "table_lits JOIN core_tables ON core_tables.core_tables_id = var_columns.table_id JOIN core_literals AS "
        "core_table_lits ON table_lits.literal_id = core_table_lits.core_literals_id WHERE editor_mask != 0 AND "
        "table_lits.table_id = var_columns.table_id" },
    { "report choices",
        "SELECT var_enumerations.enum_value, core_literals.english FROM var_enumerations, core_literals WHERE "
        "var_enumerations.enum_group=1 AND core_literals.core_literals_id=var_enumerations.enum_literal_id;" },
    { "device codes",
        "SELECT column_name, category, code FROM var_param_codes WHERE table_name IN ('system_config', "
        "'feature_config') AND index_value = 1" },
    { "migrated screens",
        "SELECT COUNT(screen_id) FROM ( SELECT screen_id FROM var_columns, core_tables WHERE var_columns.table_id = "
        "core_tables.core_tables_id AND core_tables.database_name = 'pDB' AND screen_id != 0 GROUP BY screen_id )" },
    { "migrated columns",
        "SELECT table_name, column_name, data_type, max_rows, var_security, var_columns_id, screen_id, english FROM "
        "var_columns, core_tables, core_columns, core_literals JOIN var_screens ON var_screens.var_screens_id = "
        "var_columns.screen_id WHERE var_columns.column_id = core_columns.core_columns_id AND var_columns.table_id = "
        "core_tables.core_tables_id AND core_literals.core_literals_id = var_screens.screen_lit_id AND "
        "core_tables.database_name = 'pDB' AND column_name NOT LIKE '%_no' AND screen_id != 0 ORDER BY screen_id, "
        "table_name;" },
    { "translation", "SELECT * FROM core_literals" },
};

// Choice lists as the loader gives them to the editors. A choice is stored as its
// position (or bit), so the order is part of the meaning.
const struct {
    // Row name in loaderChoices_data.
    const char* name;
    // Turned into a table number through CMetadata::tableNumber before loading.
    const char* table;
    // Matched against the columnName of the loaded records.
    const char* column;
    int count; // -1: any
    const char* leading; // the first choices, '|' between them
    float maximum; // -1: any
} kChoices[] = {
    { "choices come back in stored order", "dig_in_config", "dig_in_arm", 7,
        "All Arms|Arm 1|Arm 2|Arm 3|Arm 4|Arm 5|Arm 6", -1 },
    { "link programming 0 is alarm clearing only", "comm_config", "com_lnk_prog", -1, "Alarm Clear Only", -1 },
    { "port protocols 0 to 10", "serial_port_config", "comm_protocol", 11, "", -1 },
    { "volume correction tables 0 to 19", "product_config", "api_table", 20, "", -1 },
    { "density units name their unit", "product_config", "ref_dens_units", -1, "API Gravity|Relative Density|kg/m3",
        -1 },
    { "alarm actions are five bits", "alarm_config", "addPak1_powerfail", 5, "", 31 },
};

// Prepares the query, steps once and returns the first column of the first row as text. ok reports
// only whether the prepare succeeded: a step error, an empty result and a NULL value all give an
// empty string with ok true. Callers therefore rely on the expected text to catch those cases.
QString scalar(sqlite3* db, const QByteArray& sql, bool* ok)
{
    sqlite3_stmt* st = nullptr;
    *ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    QString result;
    if (*ok && sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Runs on every path; finalizing the null statement left by a failed prepare does nothing.
    sqlite3_finalize(st);
    return result;
}

// Runs a query through the parameter loader; the error text when it throws.
QString loadParams(CDbSQLite& db, const CMetadata& metadata, const QString& sql, bool communications,
    std::vector<std::unique_ptr<CParam>>* params)
{
    // An empty return means the load ran through. On a strict connection such as m_db, step errors
    // also arrive here as exceptions, so they are reported rather than lost.
    try {
        CParamLoader loader(db, metadata);
        *params = loader.load(sql, communications);
    } catch (const CSqlError& e) {
        return e.message() + QStringLiteral(": ") + e.detail();
    }
    return QString();
}

} // namespace

// Checks the built default databases in two ways. Two raw read-only SQLite handles run plain
// queries, and one strict CDbSQLite connection with its own CMetadata runs the loader.
// initTestCase opens all three before any slot runs, and cleanupTestCase closes the two raw
// handles.
class TestDefaultDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void facts_data();
    void facts();
    void tablesMatchTheirMetadata();
    void namedColumnsExist();
    void programQueriesRun_data();
    void programQueriesRun();
    void loaderQueries_data();
    void loaderQueries();
    void loaderChoices_data();
    void loaderChoices();
    void helpIndexGroupsByScreen();

private:
    // Strict connection for CParamLoader, so failures throw and loadParams reports them.
    CDbSQLite m_db;
    // Loaded from the same file in initTestCase; it is a member rather than the singleton, so
    // table numbers come from the default file.
    CMetadata m_metadata;
    // Opens a file from the share directory; returns null on failure.
    sqlite3* open(const char* file);
    // Read-only handle for the Config facts and the raw queries; null if the file could not be
    // opened.
    sqlite3* m_config = nullptr;
    // Read-only handle on the driver database, used only by Drivers facts.
    sqlite3* m_drivers = nullptr;
};

sqlite3* TestDefaultDb::open(const char* file)
{
    // The share directory is fixed by a build macro, so the test reads the files the build
    // produced.
    const QByteArray path = QByteArray(BRIVANE_SHARE_DIR) + '/' + file;
    sqlite3* db = nullptr;
    // Read-only and without the create flag, so a missing file fails instead of being created
    // empty.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

void TestDefaultDb::initTestCase()
{
    m_config = open("DefaultTK4.dat");
    m_drivers = open("Default_DriverDB.dat");
    // A missing file fails here, with a message saying that the build has not made it.
    QVERIFY2(m_config, "DefaultTK4.dat is not built");
    QVERIFY2(m_drivers, "Default_DriverDB.dat is not built");
    // The loader's own queries run on a connection of the program's kind.
    QVERIFY(m_db.openExisting(QStringLiteral(BRIVANE_SHARE_DIR "/DefaultTK4.dat"), true));
    // Strict, so step errors in the loader's queries throw and reach loadParams.
    m_db.setStrict(true);
    QString problem;
    // The load must both succeed and leave no problem text.
    QVERIFY2(m_metadata.load(m_db, &problem) && problem.isEmpty(), qPrintable(problem));
}

void TestDefaultDb::cleanupTestCase()
{
    // sqlite3_close accepts null, so this is fine even when initTestCase could not open a file.
    sqlite3_close(m_config);
    sqlite3_close(m_drivers);
}

void TestDefaultDb::facts_data()
{
    QTest::addColumn<int>("db");
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("expected");
    // The expected text is read as UTF-8, which the facts with accented translations need.
    for (const Fact& f : kFacts)
        QTest::newRow(f.name) << int(f.db) << QByteArray(f.sql) << QString::fromUtf8(f.expected);
}

void TestDefaultDb::facts()
{
    QFETCH(int, db);
    QFETCH(QByteArray, sql);
    QFETCH(QString, expected);
    bool ok = false;
    // Db(db) turns the stored int back into the enum to pick the handle.
    const QString got = scalar(Db(db) == Db::Config ? m_config : m_drivers, sql, &ok);
    // ok covers only the prepare, so a query that fails to prepare prints the handle's error
    // message; a query that prepares but returns nothing is caught by the comparison.
    QVERIFY2(ok, sqlite3_errmsg(Db(db) == Db::Config ? m_config : m_drivers));
    QCOMPARE(got, expected);
}

// Every table has its key column first, the columns core_columns lists in that
// order, and exactly max_rows rows numbered from 1.
void TestDefaultDb::tablesMatchTheirMetadata()
{
    sqlite3_stmt* st = nullptr;
    QCOMPARE(
        sqlite3_prepare_v2(m_config, "SELECT core_tables_id, table_name, max_rows FROM core_tables", -1, &st, nullptr),
        SQLITE_OK);
    int tables = 0;
    // One pass per core_tables row, with nested scalar queries on the same handle while this
    // statement is still open.
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++tables;
        const int id = sqlite3_column_int(st, 0);
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const int rows = sqlite3_column_int(st, 2);
        bool ok = false;
        const QString actual = scalar(m_config,
            QByteArray(
                "SELECT group_concat(name) FROM (SELECT name FROM pragma_table_info('" + name + "') ORDER BY cid)"),
            &ok);
        // The columns core_columns names for the table, in id order, to compare with the real
        // ones.
        const QString listed = scalar(m_config,
            QByteArray("SELECT group_concat(column_name) FROM (SELECT column_name FROM core_columns WHERE table_id = "
                + QByteArray::number(id) + " ORDER BY core_columns_id)"),
            &ok);
        // Empty means the listed table is not in the file.
        QVERIFY2(!actual.isEmpty(), name.constData());
        QCOMPARE(actual, listed);
        // The key column is named after the table with _id and comes first; the trailing comma
        // stops a longer name from matching.
        QVERIFY2(actual.startsWith(QString::fromUtf8(name + "_id,")), name.constData());
        // Builds count, lowest id and highest id; arm_config with max_rows 6 must read 6,1,6,
        // which with distinct ids means rows 1 to 6 with no gap. In an empty table the lowest id
        // is NULL, so the whole text is NULL, reads as empty and fails.
        const QString numbering = scalar(m_config,
            QByteArray("SELECT COUNT(*) || ',' || MIN(" + name + "_id) || ',' || MAX(" + name + "_id) FROM " + name),
            &ok);
        QCOMPARE(numbering, QStringLiteral("%1,1,%1").arg(rows));
    }
    sqlite3_finalize(st);
    // The facts count 24 parameter tables, so more than 24 shows that data tables were walked too.
    QVERIFY(tables > 24);
}

void TestDefaultDb::namedColumnsExist()
{
    for (const auto& entry : kNamedColumns) {
        // Splits the entry on single spaces into the column names.
        for (const QString& column : QString::fromUtf8(entry.columns).split(' ')) {
            bool ok = false;
            // Counts the core_columns rows for the table and column pair. This checks the
            // metadata; tablesMatchTheirMetadata ties that metadata to the real tables.
            const QString found = scalar(m_config,
                QStringLiteral(
                    "SELECT COUNT(*) FROM core_columns c JOIN core_tables t ON c.table_id = t.core_tables_id "
                    "WHERE t.table_name = '%1' AND c.column_name = '%2'")
                    .arg(QString::fromUtf8(entry.table), column)
                    .toUtf8(),
                &ok);
            // Exactly one row is required: 0 means the column is missing, and more means it is
            // listed twice.
            QVERIFY2(found == "1", qPrintable(QStringLiteral("%1.%2").arg(entry.table, column)));
        }
    }
    for (const char* table : kNamedTables) {
        bool ok = false;
        // Each named table must appear exactly once in core_tables.
        QVERIFY2(
            scalar(m_config, QByteArray("SELECT COUNT(*) FROM core_tables WHERE table_name = '") + table + "'", &ok)
                == "1",
            table);
    }
}

void TestDefaultDb::programQueriesRun_data()
{
    QTest::addColumn<QByteArray>("sql");
    // One data row per program query, named by its entry.
    for (const auto& q : kProgramQueries)
        QTest::newRow(q.name) << QByteArray(q.sql);
}

// The program's metadata queries must prepare against the schema and find rows.
void TestDefaultDb::programQueriesRun()
{
    QFETCH(QByteArray, sql);
    sqlite3_stmt* st = nullptr;
    QVERIFY2(sqlite3_prepare_v2(m_config, sql.constData(), -1, &st, nullptr) == SQLITE_OK, sqlite3_errmsg(m_config));
    // Only the first step matters: SQLITE_ROW shows at least one row, while a query that finds
    // none ends with SQLITE_DONE and fails.
    const int rc = sqlite3_step(st);
    // Finalized before the comparison, because a failing QCOMPARE returns from the slot and would
    // leave the statement open.
    sqlite3_finalize(st);
    QCOMPARE(rc, SQLITE_ROW);
}

void TestDefaultDb::loaderQueries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("communications");
    QTest::addColumn<QString>("first"); // the column of the first record; empty: any
    // Table numbers come from the loaded metadata rather than being written in.
    auto table = [this](const char* name) { return m_metadata.tableNumber(QString::fromLatin1(name)); };
    bool ok = false;
    // The arm screen is the lowest screen id that holds an arm_config first column; toInt turns an
    // empty result into 0.
    const int armScreen = scalar(m_config,
        "SELECT MIN(screen_id) FROM var_columns WHERE screen_index = 1 AND table_id = " TABLE("arm_config"), &ok)
                              .toInt();

    // Copy and paste of a row look for these columns first; the flags are the document's.
    QTest::newRow("user alarm rows begin with their number") << CParamLoader::tableQuery(
        table("user_alarm_config"), false, true) << false << QStringLiteral("user_alarm_config_id");
    QTest::newRow("recipe rows begin with the recipe arm")
        << CParamLoader::tableQuery(table("recipe_config"), true, false) << false << QStringLiteral("recipe_used");
    QTest::newRow("recipe injector rows begin with the injector number")
        << CParamLoader::tableQuery(table("recipe_inj_config"), true, true) << false << QStringLiteral("inj_no");
    QTest::newRow("parameters of a table")
        << CParamLoader::tableQuery(table("arm_config"), true, true) << false << QString();
    // Screen 26 is the security screen that the facts pin down.
    QTest::newRow("security screen") << CParamLoader::screenQuery(26, false, true) << false << QString();
    // Screen 7 is the one the facts tie to system_config and to print formats.
    QTest::newRow("system screen without print formats")
        << CParamLoader::screenQuery(7, true, false) << false << QString();
    // The only query here that is also given a table number, that of arm_config.
    QTest::newRow("arm screen") << CParamLoader::screenQuery(armScreen, false, false, table("arm_config")) << false
                                << QString();
    // The only row that loads with communications set, which matches commQuery.
    QTest::newRow("communications parameters") << CParamLoader::commQuery() << true << QString();
}

// The loader's queries, as the document runs them, find parameters in the default file.
void TestDefaultDb::loaderQueries()
{
    QFETCH(QString, sql);
    QFETCH(bool, communications);
    QFETCH(QString, first);
    std::vector<std::unique_ptr<CParam>> params;
    // An empty text means no CSqlError was thrown.
    const QString error = loadParams(m_db, m_metadata, sql, communications, &params);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each query must find at least one parameter in the default file.
    QVERIFY(!params.empty());
    // An empty expectation accepts any first record.
    if (!first.isEmpty())
        QCOMPARE(params.front()->columnName, first);
}

void TestDefaultDb::loaderChoices_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<float>("maximum");
    for (const auto& c : kChoices) {
        const QString leading = QString::fromUtf8(c.leading);
        // An empty leading text becomes an empty list, because splitting an empty string gives one
        // empty entry and would demand an empty first choice.
        QTest::newRow(c.name) << QString::fromLatin1(c.table) << QString::fromLatin1(c.column) << c.count
                              << (leading.isEmpty() ? QStringList() : leading.split('|')) << c.maximum;
    }
}

void TestDefaultDb::loaderChoices()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, count);
    QFETCH(QStringList, leading);
    QFETCH(float, maximum);
    std::vector<std::unique_ptr<CParam>> params;
    // Loads every record of the table with both flags off; the column is then searched for among
    // them.
    const QString error = loadParams(
        m_db, m_metadata, CParamLoader::tableQuery(m_metadata.tableNumber(table), false, false), false, &params);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The first record with the column's name is taken.
    const auto it = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p->columnName == column; });
    QVERIFY2(it != params.end(), qPrintable(table + '.' + column));
    // Dereferences twice, once through the iterator and once through the unique_ptr it points at.
    const CParam& p = **it;
    // A count of -1 skips this check.
    if (count >= 0)
        QCOMPARE(p.choices.size(), count);
    // Only the leading choices are compared. For dig_in_arm that is All Arms followed by Arm 1 to
    // Arm 6, in stored order, since a choice is stored as its position.
    QCOMPARE(p.choices.mid(0, leading.size()), leading);
    // A negative maximum skips the check; the alarm action row expects 31, the largest value five
    // bits can hold.
    if (maximum >= 0)
        QCOMPARE(p.maximum, maximum);
}

// The help index is for people: its groups are the screens they see, never table names.
void TestDefaultDb::helpIndexGroupsByScreen()
{
    // The help index that the build writes into the share directory.
    QFile file(QStringLiteral(BRIVANE_SHARE_DIR "/hlp/index.htm"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The page is read as UTF-8 text.
    const QString html = QString::fromUtf8(file.readAll());
    QStringList headings;
    // Captures the text of each h2 heading; a heading with a tag inside it does not match and is
    // not counted.
    for (const QRegularExpressionMatch& m : QRegularExpression("<h2>([^<]*)</h2>").globalMatch(html))
        headings << m.captured(1);
    // More than 20 headings shows that the index was found and grouped.
    QVERIFY(headings.size() > 20);
    for (const QString& h : headings)
        QVERIFY2(!QRegularExpression("^[a-z0-9_]+$").match(h).hasMatch(), qPrintable(h));
    // The group for screen number 100 must be present under its full heading.
    QVERIFY(headings.contains("100 - General Settings"));
    // A page is listed once, under its screen.
    QCOMPARE(html.count("href=\"system_config-terminal_name.htm\""), 1);
}

// Runs the slots under a core application, without a GUI.
QTEST_GUILESS_MAIN(TestDefaultDb)
#include "tst_defaultdb.moc"
