"""Run-time data tables: batch and transaction records, live values, totals and
proving results. The controller writes them; reports and equations read them,
so every column is read-only (level 5) and shown only in the report and
equation editors (editor mask 2)."""
from tk4_core import Screen, Table, I, F, T, E

TABLES = []
RO = dict(sec=5, mask=2)


def vol(prefix, what, owner, extra=''):
    names = {'iv': ('Indicated Volume', 'indicated volume, as counted by the meter'),
             'gv': ('Gross Volume', 'gross volume, corrected by the meter factor'),
             'gst': ('Gross Standard Volume', 'gross volume corrected to the reference temperature'),
             'gsv': ('Gross Standard Volume at Pressure', 'gross volume corrected to the reference temperature and pressure'),
             'mass': ('Mass', 'delivered mass')}
    disp, txt = names[what]
    return F('%s_%s' % (prefix, what), '%s%s' % (extra, disp), 'The %s of %s.' % (txt, owner), 0, 9999999, 1, **RO)


def vols(prefix, owner, extra='', kinds=('iv', 'gv', 'gst', 'gsv', 'mass')):
    return [vol(prefix, k, owner, extra) for k in kinds]


ARM = ('arm_no', lambda r: r // 10 + 1)
BATCH = ('recipe_no', lambda r: r % 10 + 1)   # reported as the batch number

TABLES.append(Table(30, 'batch_data', 60, 'Batch Data', [
    Screen(43, 2000, 'Batch Data'),
    I('batch_recipe', 'Batch Recipe', 'Recipe number loaded in this batch.', 0, 50, **RO),
    I('batch_preset', 'Batch Preset', 'Volume preset for this batch.', 0, 99999, **RO),
    E('batch_status', 'Batch Status', 'State of this batch.', 'batch_status', **RO),
    I('batch_compartment', 'Compartment', 'Vehicle compartment filled by this batch.', 0, 99, **RO),
    T('batch_start_time', 'Batch Start Time', 'Date and time at which this batch started.', 17, **RO),
    T('batch_end_time', 'Batch End Time', 'Date and time at which this batch ended.', 17, **RO),
    ] + vols('batch', 'this batch') + [
    F('batch_avg_temp', 'Batch Average Temperature', 'Flow weighted average temperature of this batch.', -50, 150, 1, **RO),
    F('batch_avg_dens', 'Batch Average Density', 'Flow weighted average density of this batch.', 0, 9999, 1, **RO),
    F('batch_avg_press', 'Batch Average Pressure', 'Flow weighted average line pressure of this batch.', 0, 9999, 1, **RO),
    F('batch_avg_frate', 'Batch Average Flow Rate', 'Average flow rate of this batch.', 0, 99999, 1, **RO),
    I('batch_ticket_no', 'Batch Ticket Number', 'Number of the ticket printed for this batch.', 0, 999999, **RO),
    ], ttype='data', db='rDB', rowdesc='Batch', offsets=[ARM, BATCH]))

TABLES.append(Table(31, 'batch_setup', 60, 'Batch Setup', [
    Screen(44, 2100, 'Batch Setup'),
    I('setup_recipe', 'Requested Recipe', 'Recipe requested for this batch.', 0, 50, **RO),
    I('setup_preset', 'Requested Preset', 'Preset requested for this batch.', 0, 99999, **RO),
    I('setup_compartment', 'Requested Compartment', 'Vehicle compartment requested for this batch.', 0, 99, **RO),
    T('setup_order_no', 'Order Number', 'Order number entered or sent by the host for this batch.', 12, **RO),
    E('setup_add_mask', 'Requested Additives', 'Additives requested for this batch.', 'additive_mask', **RO),
    E('setup_source', 'Setup Source', 'Where the batch request came from.', 'load_auth', **RO),
    ], ttype='data', db='rDB', rowdesc='Batch', offsets=[ARM, BATCH]))


def bpd_arm(r):
    return r // 60 + 1


TABLES.append(Table(32, 'batch_product_data', 360, 'Batch Product Data', [
    Screen(45, 2200, 'Batch Product Data'),
    ] + vols('prd', 'this product in the batch') + [
    F('prd_avg_frate', 'Product Average Flow Rate', 'Average flow rate of this product in the batch.', 0, 99999, 1, **RO),
    F('prd_avg_temp', 'Product Average Temperature', 'Flow weighted average temperature of this product in the batch.', -50, 150, 1, **RO),
    F('prd_avg_dens', 'Product Average Density', 'Flow weighted average density of this product in the batch.', 0, 9999, 1, **RO),
    F('prd_avg_press', 'Product Average Pressure', 'Flow weighted average line pressure of this product in the batch.', 0, 9999, 1, **RO),
    F('prd_meter_factor', 'Product Meter Factor', 'Meter factor applied to this product in the batch.', 0.8, 1.2, 4, **RO),
    F('prd_ctl', 'Temperature Correction Factor', 'Volume correction factor for temperature applied to this product in the batch.', 0, 2, 5, **RO),
    F('prd_cpl', 'Pressure Correction Factor', 'Volume correction factor for pressure applied to this product in the batch.', 0, 2, 5, **RO),
    ], ttype='data', db='rDB', rowdesc='Batch Product',
    offsets=[('arm_no', lambda r: r // 60 + 1), ('prd_no', lambda r: r // 10 % 6 + 1)]))

TABLES.append(Table(33, 'arm_live_data', 6, 'Arm Live Data', [
    Screen(46, 2300, 'Arm Live Data'),
    E('live_state', 'Arm State', 'Present state of the arm.', 'arm_state', **RO),
    F('live_flow_rate', 'Flow Rate', 'Present flow rate of the arm.', 0, 99999, 1, **RO),
    ] + vols('live', 'the batch in progress', kinds=('iv', 'gv', 'gsv', 'mass')) + [
    F('live_temp', 'Temperature', 'Present product temperature of the arm.', -50, 150, 1, **RO),
    F('live_dens', 'Density', 'Present density of the product of the arm.', 0, 9999, 1, **RO),
    F('live_press', 'Line Pressure', 'Present line pressure of the arm.', 0, 9999, 1, **RO),
    I('live_preset', 'Current Preset', 'Preset of the batch in progress.', 0, 99999, **RO),
    F('live_remaining', 'Remaining Volume', 'Volume still to be delivered in the batch in progress.', 0, 99999, 1, **RO),
    I('live_batch', 'Current Batch', 'Number of the batch in progress within the transaction.', 0, 10, **RO),
    I('live_recipe', 'Current Recipe', 'Recipe of the batch in progress.', 0, 50, **RO),
    T('live_card', 'Driver Card', 'Card number of the driver loading at the arm.', 16, **RO),
    ], ttype='data', db='rDB', rowdesc='Arm', offsets=[('arm_no', lambda r: r + 1)]))

TABLES.append(Table(34, 'trans_arm_data', 6, 'Transaction Arm Data', [
    Screen(47, 2400, 'Transaction Data'),
    I('trans_no', 'Transaction Number', 'Number of the current or last transaction of the arm.', 0, 999999, **RO),
    T('trans_start', 'Transaction Start', 'Date and time at which the transaction started.', 17, **RO),
    T('trans_end', 'Transaction End', 'Date and time at which the transaction ended.', 17, **RO),
    ] + vols('trans', 'the transaction', kinds=('iv', 'gv', 'gsv', 'mass')) + [
    I('trans_batches', 'Batches in Transaction', 'Number of batches delivered in the transaction.', 0, 10, **RO),
    T('trans_vehicle', 'Vehicle Number', 'Vehicle number entered for the transaction.', 12, **RO),
    T('trans_driver', 'Driver Number', 'Driver number of the transaction.', 12, **RO),
    T('trans_order', 'Order Number', 'Order number of the transaction.', 12, **RO),
    ], ttype='data', db='rDB', rowdesc='Arm', offsets=[('arm_no', lambda r: r + 1)]))

TABLES.append(Table(35, 'trans_bay_data', 2, 'Transaction Bay Data', [
    Screen(48, 2500, 'Bay Totals'),
    I('bay_trans_no', 'Bay Transaction Number', 'Number of the last transaction of the bay.', 0, 999999, **RO),
    I('bay_loads', 'Loads Since Report', 'Number of loads of the bay since the last bay report.', 0, 99999, **RO),
    T('bay_period_start', 'Report Period Start', 'Date and time at which the current bay report period started.', 17, **RO),
    ] + vols('bay', 'the bay since the last bay report', kinds=('iv', 'gv', 'gsv', 'mass')),
    ttype='data', db='rDB', rowdesc='Bay'))

PRD_OFFS = [('arm_no', lambda r: r // 6 + 1), ('prd_no', lambda r: r % 6 + 1)]

TABLES.append(Table(36, 'product_live_data', 36, 'Product Live Data', [
    Screen(49, 2600, 'Product Live Data'),
    F('pl_flow_rate', 'Product Flow Rate', 'Present flow rate of the product.', 0, 99999, 1, **RO),
    F('pl_temp', 'Product Temperature', 'Present temperature of the product.', -50, 150, 1, **RO),
    F('pl_dens', 'Product Density', 'Present density of the product.', 0, 9999, 1, **RO),
    F('pl_press', 'Product Pressure', 'Present line pressure of the product.', 0, 9999, 1, **RO),
    ] + vols('pl', 'the product in the batch in progress', kinds=('iv', 'gv', 'gsv', 'mass')) + [
    F('pl_ctl', 'Live Temperature Correction', 'Present volume correction factor for temperature.', 0, 2, 5, **RO),
    F('pl_cpl', 'Live Pressure Correction', 'Present volume correction factor for pressure.', 0, 2, 5, **RO),
    ], ttype='data', db='rDB', rowdesc='Product', offsets=PRD_OFFS))

TABLES.append(Table(37, 'product_nonresets', 36, 'Product Non-Resettable Totals', [
    Screen(50, 2700, 'Product Totals'),
    ] + vols('nr', 'all loads of the product since commissioning', 'Non-Resettable '),
    ttype='data', db='rDB', rowdesc='Product', offsets=PRD_OFFS))

TABLES.append(Table(38, 'recipe_profile', 50, 'Recipe Profile', [
    Screen(51, 2800, 'Recipe Profile'),
    I('rp_loads', 'Recipe Loads', 'Number of batches of the recipe since the last report.', 0, 99999, **RO),
    T('rp_last_load', 'Last Load', 'Date and time of the last batch of the recipe.', 17, **RO),
    ] + vols('rp', 'the recipe since the last report', kinds=('iv', 'gv', 'gsv', 'mass')),
    ttype='data', db='rDB', rowdesc='Recipe', offsets=[('recipe_no', lambda r: r + 1)]))

TABLES.append(Table(39, 'recipe_nonresets', 50, 'Recipe Non-Resettable Totals', [
    Screen(52, 2900, 'Recipe Totals'),
    ] + vols('rnr', 'all loads of the recipe since commissioning', 'Non-Resettable '),
    ttype='data', db='rDB', rowdesc='Recipe', offsets=[('recipe_no', lambda r: r + 1)]))

TABLES.append(Table(40, 'additive_nonresets', 24, 'Additive Non-Resettable Totals', [
    Screen(53, 3000, 'Additive Totals'),
    F('anr_volume', 'Non-Resettable Additive Volume', 'Additive volume injected by this injector since commissioning.', 0, 9999999, 1, **RO),
    I('anr_cycles', 'Injection Cycles', 'Number of injection cycles of this injector since commissioning.', 0, 99999999, **RO),
    ], ttype='data', db='rDB', rowdesc='Additive', offsets=[('inj_no', lambda r: r + 1)]))


def flag(name, disp, help):
    return E(name, disp, help, 'off_on', **RO)


TABLES.append(Table(41, 'Bool_product_alarms', 36, 'Product Alarm Flags', [
    Screen(54, 3100, 'Product Alarm Flags'),
    flag('alm_high_flow', 'High Flow Alarm', 'Set while the high flow rate alarm of the product is active.'),
    flag('alm_low_flow', 'Low Flow Alarm', 'Set while the low flow rate alarm of the product is active.'),
    flag('alm_no_flow', 'No Flow Alarm', 'Set while the no flow alarm of the product is active.'),
    flag('alm_overrun', 'Overrun Alarm', 'Set while the overrun alarm of the product is active.'),
    flag('alm_temp', 'Temperature Alarm', 'Set while the temperature of the product is outside its limits.'),
    flag('alm_dens', 'Density Alarm', 'Set while the density of the product is outside its limits.'),
    flag('alm_blend', 'Blend Ratio Alarm', 'Set while the blend ratio alarm of the product is active.'),
    flag('alm_additive', 'Additive Alarm', 'Set while an additive alarm of the product is active.'),
    ], ttype='data', db='rDB', rowdesc='Product', offsets=PRD_OFFS))

TABLES.append(Table(42, 'Bool_dig_in_status', 43, 'Digital Input Status', [
    Screen(55, 3200, 'Digital Input Status'),
    flag('dig_in_state', 'Input State', 'Present state of the digital input after debouncing and inversion.'),
    ], ttype='data', db='rDB', rowdesc='Digital Input'))

TABLES.append(Table(43, 'Bool_dig_out_status', 78, 'Digital Output Status', [
    Screen(56, 3300, 'Digital Output Status'),
    flag('dig_out_state', 'Output State', 'Present state of the digital output.'),
    ], ttype='data', db='rDB', rowdesc='Digital Output'))

TABLES.append(Table(44, 'prove', 1, 'Prove Report', [
    Screen(57, 3400, 'Prove Report'),
    I('prove_arm', 'Proved Arm', 'Arm of the last meter proving.', 0, 6, **RO),
    I('prove_meter', 'Proved Meter', 'Meter of the arm proved last.', 0, 6, **RO),
    T('prove_date', 'Prove Date', 'Date of the last meter proving.', 10, **RO),
    T('prove_time', 'Prove Time', 'Time of the last meter proving.', 8, **RO),
    I('prove_runs', 'Number of Runs', 'Number of prove runs used to compute the meter factor.', 0, 10, **RO),
    F('prove_avg_mf', 'Average Meter Factor', 'Meter factor computed from the accepted prove runs.', 0.8, 1.2, 4, **RO),
    F('prove_old_mf', 'Previous Meter Factor', 'Meter factor in use before the proving.', 0.8, 1.2, 4, **RO),
    F('prove_repeat', 'Repeatability', 'Spread of the run factors, in per cent.', 0, 100, 3, **RO),
    F('prove_tank_vol', 'Prover Volume', 'Certified volume of the prover tank or the master meter reading.', 0, 99999, 2, **RO),
    F('prove_temp', 'Average Prove Temperature', 'Average product temperature during the proving.', -50, 150, 1, **RO),
    F('prove_flow', 'Average Prove Flow Rate', 'Average flow rate during the proving.', 0, 99999, 1, **RO),
    E('prove_accepted', 'Factor Accepted', 'Whether the new meter factor was accepted.', 'no_yes', **RO),
    ], ttype='data', db='rDB', rowdesc='Prove'))

TABLES.append(Table(45, 'prove_run', 10, 'Prove Runs', [
    Screen(58, 3500, 'Prove Runs'),
    F('run_meter_vol', 'Run Meter Volume', 'Volume the meter counted during this prove run.', 0, 99999, 2, **RO),
    F('run_tank_vol', 'Run Prover Volume', 'Corrected prover volume of this prove run.', 0, 99999, 2, **RO),
    F('run_temp', 'Run Temperature', 'Average product temperature of this prove run.', -50, 150, 1, **RO),
    F('run_press', 'Run Pressure', 'Average line pressure of this prove run.', 0, 9999, 1, **RO),
    F('run_flow', 'Run Flow Rate', 'Average flow rate of this prove run.', 0, 99999, 1, **RO),
    F('run_mf', 'Run Meter Factor', 'Meter factor computed from this prove run.', 0.8, 1.2, 4, **RO),
    ], ttype='data', db='rDB', rowdesc='Prove Run'))

TABLES.append(Table(46, 'prove_inj', 1, 'Injector Calibration', [
    Screen(59, 3600, 'Injector Calibration'),
    I('pi_injector', 'Calibrated Injector', 'Injector calibrated last.', 0, 24, **RO),
    T('pi_date', 'Calibration Date', 'Date of the last injector calibration.', 10, **RO),
    I('pi_runs', 'Calibration Runs', 'Number of calibration runs.', 0, 10, **RO),
    F('pi_target', 'Target Volume', 'Additive volume the calibration asked for.', 0, 9999, 2, **RO),
    F('pi_measured', 'Measured Volume', 'Additive volume measured in the calibration vessel.', 0, 9999, 2, **RO),
    F('pi_factor', 'Calibrated Meter Factor', 'Injector meter factor computed by the calibration.', 0.5, 1.5, 4, **RO),
    ], ttype='data', db='rDB', rowdesc='Injector Calibration'))

TABLES.append(Table(47, 'general_purpose', 1, 'General Purpose Registers', [
    Screen(60, 3700, 'General Purpose Registers'),
    ] + [F('gp_reg_%d' % k, 'General Purpose Register %d' % k,
           'Value that the host or the equations may store in general purpose register %d.' % k,
           -9999999, 9999999, 3, sec=3, mask=2) for k in range(1, 11)],
    ttype='data', db='rDB', rowdesc='General Purpose'))

TABLES.append(Table(48, 'algebool_registers', 100, 'User Boolean Registers', [
    Screen(61, 3800, 'User Boolean Registers'),
    flag('bool_value', 'Boolean Register Value', 'Value of this user boolean register, written by the equations.'),
    ], ttype='data', db='rDB', rowdesc='User Boolean'))

TABLES.append(Table(49, 'algefloat_registers', 100, 'User Float Registers', [
    Screen(62, 3900, 'User Float Registers'),
    F('float_value', 'Float Register Value', 'Value of this user float register, written by the equations.', -9999999, 9999999, 3, **RO),
    ], ttype='data', db='rDB', rowdesc='User Float'))

TABLES.append(Table(50, 'analog_io_data', 6, 'Analog I/O Data', [
    Screen(63, 4000, 'Analog I/O Data'),
    F('ana_value', 'Channel Value', 'Present value of the analog channel in engineering units.', -9999, 9999, 2, **RO),
    F('ana_signal', 'Channel Signal', 'Present electrical signal of the analog channel.', 0, 99, 3, **RO),
    flag('ana_fault', 'Channel Fault', 'Set while the signal of the analog channel is out of range.'),
    ], ttype='data', db='rDB', rowdesc='Analog I/O'))
