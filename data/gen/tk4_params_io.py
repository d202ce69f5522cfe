"""Recipe injectors, injectors, inputs and outputs, split architecture."""
from tk4_core import Screen, Table, I, F, T, E

TABLES = []

# E10 (recipes 4 and 10) gets detergent, B5 (recipes 5 and 11) lubricity:
# injectors 1 and 2 on arm 1, 3 and 4 on arm 2.
INJ_DEFAULT = {(3, 0): (1, 250.0), (4, 1): (1, 200.0), (9, 2): (1, 250.0), (10, 3): (1, 200.0)}


def ri(r, what):
    use, vol = INJ_DEFAULT.get((r // 24, r % 24), (0, 0.0))
    return use if what == 'use' else vol


TABLES.append(Table(15, 'recipe_inj_config', 50 * 24, 'Recipe Injectors', [
    Screen(38, 100, 'Recipe Injectors'),
    # List header of each injector row; its id is the first of the table (see fixed facts).
    I('inj_no', 'Inj', 'Number of the additive injector that this row configures for the recipe.', 1, 24, d=lambda r: r % 24 + 1, sec=3),
    F('inj_vol', 'Injection Volume', 'Additive volume injected per 1000 units of product delivered with this recipe, in the injector volume units.', 0, 9999, 2, d=lambda r: ri(r, 'vol'), sec=3),
    E('inj_use', 'Injection Mode', 'Whether and how this injector injects into batches of the recipe.', 'inj_use', d=lambda r: ri(r, 'use'), sec=3),
    I('inj_start_vol', 'Injection Start Volume', 'Product volume delivered before injection begins.', 0, 9999, d=0, sec=3),
    I('inj_stop_vol', 'Injection Stop Volume', 'Product volume before the preset at which injection ends, so the additive is flushed into the vehicle.', 0, 9999, d=50, sec=3),
    F('inj_tolerance', 'Injection Tolerance', 'Largest deviation of the injected volume from the requested volume, in per cent.', 0, 50, 1, d=5.0, sec=4, units='%'),
    ], rowdesc='Recipe Injector', category='R', vc_start=673,
    offsets=[('recipe_no', lambda r: r // 24 + 1)]))
# recipe_no is the outer offset, inj_no (a column above) the inner one.

TABLES.append(Table(16, 'inj_sys_config', 1, 'Injector System', [
    Screen(39, 1100, 'Injector System'),
    I('num_inj_used', 'Number of Injectors', 'Number of additive injectors connected to the controller.', 0, 24, d=4, sec=4, code=20, cat='CF'),
    E('inj_pulse_mode_type', 'Injector Pulse Mode', 'How the pulses of the injector meters reach the controller.', 'inj_pulse_mode', d=0, sec=4, code=21, cat='CF'),
    I('inj_error_count', 'Injector Error Count', 'Number of consecutive injection errors that raise the additive volume alarm.', 1, 99, d=3, sec=4, code=22, cat='CF'),
    E('inj_error_reset', 'Injector Error Reset', 'When the injection error counter is reset.', 'inj_err_reset', d=1, sec=4, code=23, cat='CF'),
    F('inj_error_amt', 'Injector Error Tolerance', 'Deviation of an injected volume from its target that counts as an injection error, in per cent.', 0, 99, 1, d=10.0, sec=4, units='%', code=24, cat='CF'),
    E('inj_units', 'Injector Volume Units', 'Unit of the additive volumes entered for recipes and printed on tickets.', 'inj_units', d=0, sec=4),
    E('inj_stop_on_error', 'Stop Flow on Injector Error', 'Whether product flow stops when the injector error count is reached.', 'no_yes', d=1, sec=4),
    I('inj_link_port', 'Injector Link Serial Port', 'Serial port that talks to smart injectors; 0 when no link is used.', 0, 4, d=0, sec=4),
    I('inj_poll_time', 'Injector Poll Interval', 'Interval at which smart injectors are polled.', 50, 9999, d=500, sec=4, units='ms'),
    I('inj_feedback_time', 'Injector Feedback Time', 'Time within which an injector must confirm a cycle.', 1, 99, d=5, sec=4, units='s'),
    I('inj_cal_runs', 'Calibration Runs', 'Number of runs of an injector calibration.', 1, 10, d=3, sec=4),
    I('inj_flush_vol', 'Injector Flush Volume', 'Product volume delivered after the last injection to flush the additive line.', 0, 999, d=50, sec=4),
    ], rowdesc='Injector System', category='SY'))

TABLES.append(Table(17, 'injector_config', 24, 'Injectors', [
    Screen(40, 1200, 'Injectors'),
    E('inj_type', 'Injector Type', 'Kind of additive injector.', 'inj_type', d=lambda r: 2 if r < 4 else 0, sec=4),
    T('inj_tag', 'Additive Name', 'Name of the additive, shown on the display and printed on tickets.', 12, lambda r: ['DETERGENT', 'LUBRICITY'][r % 2] if r < 4 else '', sec=2),
    E('inj_arm', 'Injector Arm', 'Arm whose product this injector doses.', 'pulse_arm', d=lambda r: r // 2 + 1 if r < 4 else 0, sec=4),
    E('inj_plumbing', 'Injector Plumbing', 'Meters whose product lines the injector is plumbed into, and whether it is downstream of the meters.', 'meter_mask', d=lambda r: 1 if r < 4 else 0, sec=4),
    E('inj_prods', 'Injected Products', 'Products of the arm that this injector may dose.', 'product_mask', d=lambda r: [1, 4][r % 2] if r < 4 else 0, sec=4),
    E('inj_point', 'Injection Point', 'Where the additive enters the product line.', 'inj_point', d=0, sec=4),
    F('inj_k_factor', 'Injector K-Factor', 'Number of injector meter pulses per unit of additive volume.', 0, 9999, 3, d=50.0, sec=5),
    F('inj_meter_factor', 'Injector Meter Factor', 'Correction factor of the injector meter found by calibration.', 0.5, 1.5, 4, d=1.0, sec=5),
    F('inj_vol_per_cycle', 'Volume per Injection', 'Additive volume of one injection cycle.', 0, 999, 2, d=30.0, sec=4),
    E('inj_pulse_input', 'Injector Pulse Input', 'Pulse input that counts the injector meter.', 'pulse_input', d=lambda r: r + 5 if r < 4 else 0, sec=4),
    I('inj_sol_output', 'Solenoid Output', 'Digital output that drives the injector solenoid; 0 when none.', 0, 78, d=lambda r: 6 + r if r < 4 else 0, sec=4),
    I('inj_feedback_input', 'Feedback Input', 'Digital input that confirms each injection; 0 when none.', 0, 43, d=0, sec=4),
    F('inj_max_rate', 'Maximum Injection Rate', 'Largest additive flow rate of the injector.', 0, 9999, 1, d=200.0, sec=4),
    F('inj_min_rate', 'Minimum Injection Rate', 'Smallest additive flow rate of the injector within its accuracy.', 0, 9999, 1, d=5.0, sec=4),
    F('inj_prime_vol', 'Priming Volume', 'Additive volume injected to fill the line before the first injection of a batch.', 0, 999, 1, d=0.0, sec=4),
    I('inj_sol_time', 'Solenoid On Time', 'Time the injector solenoid stays open for each cycle of a piston injector.', 10, 9999, d=250, sec=4, units='ms'),
    F('inj_dev_limit', 'Injection Deviation Limit', 'Deviation of one injection from the volume per injection that counts as an error, in per cent.', 0, 99, 1, d=10.0, sec=4, units='%'),
    T('inj_cal_date', 'Last Calibration Date', 'Date of the last calibration of this injector, kept for the records.', 10, '', sec=4),
    F('inj_low_vol', 'Low Volume Limit', 'Injected volume per batch below which the additive volume alarm is raised, in per cent of the target.', 0, 100, 1, d=80.0, sec=4, units='%'),
    F('inj_cal_vol', 'Calibration Volume', 'Additive volume delivered during an injector calibration run.', 0, 9999, 1, d=1000.0, sec=4),
    E('inj_low_level', 'Tank Low Level Check', 'Whether the low level switch of the additive tank is checked.', 'dis_en', d=0, sec=4),
    ], rowdesc='Injector', category='SY', key_param='Injector'))

TABLES.append(Table(18, 'inj_fc_config', 4, 'Injector Flow Control', [
    Screen(41, 1300, 'Injector Flow Control'),
    I('fc_injector', 'Controlled Injector', 'Injector whose flow this flow controller regulates; 0 when unused.', 0, 24, d=0, sec=4),
    E('fc_ctrl_type', 'Control Element', 'Element that regulates the additive flow.', 'fc_ctrl', d=0, sec=4),
    E('inj_api_table', 'Additive Correction Table', 'Measurement table used to correct the additive volume to the reference temperature.', 'api_table', d=0, sec=5),
    E('inj_dens_units', 'Additive Density Units', 'Unit of the reference density of the additive.', 'dens_units', d=2, sec=4),
    F('inj_ref_dens', 'Additive Reference Density', 'Density of the additive at the reference temperature.', 0, 9999, 1, d=900.0, sec=4),
    F('inj_tcoeff', 'Additive Expansion Coefficient', 'Coefficient of thermal expansion of the additive per degree.', 0, 0.01, 7, d=0.0, sec=5),
    F('fc_setpoint', 'Flow Set Point', 'Additive flow rate as a share of the product flow, in per cent.', 0, 100, 3, d=0.1, sec=4, units='%'),
    F('fc_p_gain', 'Proportional Gain', 'Proportional gain of the additive flow control loop.', 0, 100, 2, d=1.0, sec=4),
    F('fc_i_time', 'Integral Time', 'Integral time of the additive flow control loop.', 0, 100, 2, d=2.0, sec=4, units='s'),
    F('fc_max_output', 'Maximum Output', 'Largest output of the control element, in per cent.', 0, 100, 1, d=100.0, sec=4, units='%'),
    F('fc_min_output', 'Minimum Output', 'Smallest output of the control element while injecting, in per cent.', 0, 100, 1, d=0.0, sec=4, units='%'),
    F('fc_deadband', 'Control Dead Band', 'Deviation from the set point within which the output is not changed, in per cent.', 0, 25, 1, d=1.0, sec=4, units='%'),
    I('fc_ana_output', 'Control Output', 'Analog output that drives the control element; 0 when none.', 0, 6, d=0, sec=4),
    I('fc_start_delay', 'Control Start Delay', 'Time after the start of product flow before flow control of the additive begins.', 0, 99, d=3, sec=4, units='s'),
    I('fc_ramp_time', 'Output Ramp Time', 'Time the control output takes to rise from minimum to maximum.', 0, 99, d=2, sec=4, units='s'),
    F('fc_flow_alarm', 'Flow Deviation Alarm', 'Deviation from the set point that raises the additive volume alarm, in per cent.', 0, 100, 1, d=20.0, sec=4, units='%'),
    ], rowdesc='Injector Flow Control', category='SY', key_param='Inj Flow Control'))

# input -> (function, arm): product meters of arms 1 and 2, then the four injector meters
PULSE_IN = {0: (1, 1), 2: (1, 2), 4: (2, 1), 5: (2, 1), 6: (2, 2), 7: (2, 2)}

TABLES.append(Table(19, 'pulse_in_config', 12, 'Pulse Inputs', [
    Screen(2, 100, 'Pulse Inputs'),
    E('pulse_in_func', 'Input Function', 'Use of this pulse input.', 'pulse_in_func', d=lambda r: PULSE_IN.get(r, (0, 0))[0], sec=4),
    E('pulse_in_arm', 'Input Arm', 'Arm whose meter this pulse input counts.', 'pulse_arm', d=lambda r: PULSE_IN.get(r, (0, 0))[1], sec=4),
    E('pulse_in_mtr', 'Input Meter', 'Meter of the arm that this pulse input counts.', 'pulse_mtr', d=lambda r: 1 if r in (0, 2) else 0, sec=4),
    E('pulse_in_edge', 'Counting Edge', 'Signal edges of the pulse train that are counted.', 'edge', d=0, sec=4),
    I('pulse_in_filter', 'Input Filter Frequency', 'Highest frequency the input filter lets through; faster noise is suppressed.', 0, 20000, d=5000, sec=4, units='Hz'),
    F('pulse_in_scale', 'Pulse Scaling Factor', 'Factor applied to the pulse count before it is used, for transmitters with pulse dividers.', 0, 100, 4, d=1.0, sec=5),
    T('pulse_in_tag', 'Input Tag', 'Wiring tag of this pulse input.', 12, lambda r: 'PI-%02d' % (r + 1), sec=3),
    ], rowdesc='Pulse Input', category='CF'))

TABLES.append(Table(20, 'pulse_out_config', 4, 'Pulse Outputs', [
    Screen(3, 200, 'Pulse Outputs'),
    E('pulse_out_func', 'Output Function', 'Use of this pulse output.', 'pulse_out_func', d=0, sec=4),
    E('pulse_out_arm', 'Output Arm', 'Arm whose measurement this pulse output repeats.', 'pulse_arm', d=0, sec=4),
    E('pulse_out_mtr', 'Output Meter', 'Meter of the arm whose measurement this pulse output repeats.', 'pulse_mtr', d=0, sec=4),
    F('pulse_out_factor', 'Units per Output Pulse', 'Volume or mass that one output pulse stands for.', 0, 9999, 3, d=1.0, sec=4),
    I('pulse_out_width', 'Output Pulse Width', 'Length of each output pulse.', 1, 999, d=10, sec=4, units='ms'),
    I('pulse_out_max_freq', 'Maximum Output Frequency', 'Highest frequency of the output; pulses beyond it are stored and sent later.', 1, 10000, d=50, sec=4, units='Hz'),
    ], rowdesc='Pulse Output', category='CF'))

DIG_IN_DEFAULT = {0: (10, 1), 1: (11, 1), 2: (5, 0), 3: (10, 2), 4: (11, 2)}

TABLES.append(Table(21, 'dig_in_config', 43, 'Digital Inputs', [
    Screen(4, 300, 'Digital Inputs'),
    E('dig_in_func', 'Input Function', 'Use of this digital input.', 'dig_in_func', d=lambda r: DIG_IN_DEFAULT.get(r, (0, 0))[0], sec=4),
    E('dig_in_arm', 'Input Arm', 'Arm that this digital input acts on.', 'io_arm', d=lambda r: DIG_IN_DEFAULT.get(r, (0, 0))[1], sec=4),
    E('dig_in_contact', 'Contact Type', 'Whether the input is active when its contact closes or when it opens.', 'contact', d=0, sec=4),
    I('dig_in_debounce', 'Debounce Time', 'Time the input must stay in a new state before the change is accepted.', 0, 9999, d=50, sec=4, units='ms'),
    E('dig_in_alarm', 'Alarm on Activation', 'Whether a user alarm is raised while this input is active.', 'no_yes', d=0, sec=4),
    T('dig_in_tag', 'Input Tag', 'Wiring tag of this digital input.', 12, lambda r: 'DI-%02d' % (r + 1), sec=3),
    ], rowdesc='Digital Input', category='CF'))

# outputs 1-5 valves and pump, 6-9 injector solenoids, 10 alarm relay
DIG_OUT_DEFAULT = {0: (1, 1), 1: (2, 1), 2: (3, 1), 3: (1, 2), 4: (2, 2), 5: (9, 1), 6: (9, 1), 7: (9, 2), 8: (9, 2), 9: (4, 0)}

TABLES.append(Table(22, 'dig_out_config', 78, 'Digital Outputs', [
    Screen(5, 400, 'Digital Outputs'),
    E('dig_out_func', 'Output Function', 'Use of this digital output.', 'dig_out_func', d=lambda r: DIG_OUT_DEFAULT.get(r, (0, 0))[0], sec=4),
    E('dig_out_arm', 'Output Arm', 'Arm that drives this digital output.', 'io_arm', d=lambda r: DIG_OUT_DEFAULT.get(r, (0, 0))[1], sec=4),
    E('dig_out_mtr', 'Output Meter', 'Meter of the arm whose valve this output drives.', 'pulse_mtr', d=lambda r: 1 if r < 5 else 0, sec=4),
    E('dig_out_invert', 'Invert Output', 'Whether the output is switched off when its function is active.', 'no_yes', d=0, sec=4),
    I('dig_out_on_delay', 'Switch On Delay', 'Time the function must be active before the output switches on.', 0, 9999, d=0, sec=4, units='ms'),
    T('dig_out_tag', 'Output Tag', 'Wiring tag of this digital output.', 12, lambda r: 'DO-%02d' % (r + 1), sec=3),
    ], rowdesc='Digital Output', category='CF'))

TABLES.append(Table(23, 'analog_io_config', 6, 'Analog Inputs and Outputs', [
    Screen(11, 500, 'Analog I/O'),
    E('ana_func', 'Channel Function', 'Use of this analog channel.', 'ana_func', d=lambda r: 1 if r < 2 else 0, sec=4),
    E('ana_arm', 'Channel Arm', 'Arm whose measurement this channel belongs to.', 'io_arm', d=lambda r: r + 1 if r < 2 else 0, sec=4),
    E('ana_mtr', 'Channel Meter', 'Meter of the arm whose measurement this channel belongs to.', 'pulse_mtr', d=lambda r: 1 if r < 2 else 0, sec=4),
    E('ana_range', 'Signal Range', 'Electrical range of the signal.', 'ana_range', d=lambda r: 4 if r < 2 else 0, sec=4),
    F('ana_low_scale', 'Low Scale Value', 'Engineering value at the low end of the signal range.', -9999, 9999, 2, d=-50.0, sec=4),
    F('ana_high_scale', 'High Scale Value', 'Engineering value at the high end of the signal range.', -9999, 9999, 2, d=150.0, sec=4),
    F('ana_cal_offset', 'Calibration Offset', 'Correction added to the channel value after scaling.', -999, 999, 3, d=0.0, sec=5),
    F('ana_cal_gain', 'Calibration Gain', 'Correction factor applied to the channel value after scaling.', 0.5, 1.5, 4, d=1.0, sec=5),
    F('ana_damping', 'Damping Time', 'Time constant of the filter applied to the channel.', 0, 99, 1, d=1.0, sec=4, units='s'),
    F('ana_fail_value', 'Failure Value', 'Value used in place of the channel reading while the signal is out of range.', -9999, 9999, 2, d=0.0, sec=4),
    F('ana_low_alarm', 'Low Alarm Value', 'Channel value below which the analog signal fault alarm is raised.', -9999, 9999, 2, d=-50.0, sec=4),
    F('ana_high_alarm', 'High Alarm Value', 'Channel value above which the analog signal fault alarm is raised.', -9999, 9999, 2, d=150.0, sec=4),
    T('ana_tag', 'Channel Tag', 'Wiring tag of this analog channel.', 12, lambda r: 'AIO-%d' % (r + 1), sec=3),
    ], rowdesc='Analog I/O', category='CF'))


def boards():
    cols = []
    for b in range(1, 5):
        cols += [
            E('board_%d_type' % b, 'Remote Board %d Type' % b, 'Kind of board fitted in remote position %d.' % b, 'board_type', d=0, sec=5),
            # Addresses are set with the board switches; kept for migration only.
            I('board_%d_address' % b, 'Remote Board %d Address' % b, 'Link address of the board in remote position %d.' % b, 0, 99, d=b, sec=5, mask=0),
        ]
    return cols


TABLES.append(Table(24, 'split_arch', 1, 'Split Architecture', [
    Screen(42, 1600, 'Split Architecture'),
    E('split_mode', 'Architecture', 'How the display head and the input and output boards are distributed over enclosures.', 'split_mode', d=0, sec=5),
    E('split_link', 'Remote Link', 'Link between the main enclosure and the remote parts.', 'split_link', d=0, sec=5),
    I('display_address', 'Display Head Address', 'Link address of the remote display head.', 1, 99, d=1, sec=5),
    I('remote_displays', 'Remote Display Heads', 'Number of remote display heads on the link.', 0, 2, d=0, sec=5),
    I('split_timeout', 'Remote Link Timeout', 'Time without an answer from a remote part before the link alarm is raised.', 100, 9999, d=1000, sec=5, units='ms'),
    I('split_retries', 'Remote Link Retries', 'Number of repeated messages before a remote part is reported missing.', 0, 9, d=3, sec=5),
    ] + boards(), rowdesc='Split Architecture', category='SY'))
