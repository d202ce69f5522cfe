"""Arms, meters, products, bays and recipes."""
from tk4_core import Screen, Table, I, F, T, E

TABLES = []

ARM_NO = ('arm_no', lambda r: r + 1)


def permissive(n, d_type, d_msg):
    return [
        E('permissive_%d_type' % n, 'Permissive %d Type' % n,
          'Kind of signal that permissive %d of this arm expects before the arm may load.' % n, 'permissive_type', d=d_type, sec=4),
        T('permissive_%d_msg' % n, 'Permissive %d Message' % n,
          'Text shown on the display while permissive %d of this arm is missing.' % n, 20, d_msg, sec=2),
        E('permissive_%d_start' % n, 'Permissive %d Checking' % n,
          'When permissive %d is checked: before the start only, or all the time while product flows.' % n, 'permissive_start', d=2, sec=4),
    ]


TABLES.append(Table(10, 'arm_config', 6, 'Arm Configuration', [
    Screen(17, 100, 'Arm Permissives')]
    + permissive(1, 4, 'CONNECT GROUND')
    + permissive(2, 5, 'CONNECT OVERFILL')
    + permissive(3, 0, 'PERMISSIVE 3')
    + permissive(4, 0, 'PERMISSIVE 4')
    + [
    E('perm_bypass_level', 'Permissive Bypass Level', 'Lowest access level that may bypass a failed permissive for one batch.', 'sec_level', d=4, sec=5),
    I('perm_fail_delay', 'Permissive Loss Delay', 'Time a permissive may be missing during flow before the batch is stopped.', 0, 99, d=2, sec=4, units='s'),
    Screen(18, 200, 'Arm Control'),
    T('arm_name', 'Arm Name', 'Name of the arm shown on the display and printed on tickets.', 16, lambda r: 'ARM %d' % (r + 1), sec=2),
    E('arm_type', 'Arm Type', 'Kind of loading done at this arm.', 'arm_type', d=1, sec=3),
    E('bay_assignment', 'Bay Assignment', 'Bay whose permissives and reports this arm belongs to.', 'bay_assign', d=lambda r: 1 if r < 2 else 0, sec=4),
    E('flow_control', 'Flow Control Method', 'How the flow of this arm is controlled.', 'flow_ctrl', d=0, sec=4),
    E('preset_mode', 'Preset Mode', 'Whether batches are preset by volume, by mass or filled to the maximum preset.', 'preset_mode', d=0, sec=4),
    I('max_preset', 'Maximum Preset', 'Largest batch that may be preset on this arm.', 0, 99999, d=40000, sec=4),
    I('min_preset', 'Minimum Preset', 'Smallest batch that may be preset on this arm.', 0, 99999, d=200, sec=4),
    I('default_preset', 'Default Preset', 'Preset offered to the driver when a batch is started; 0 asks for a preset every time.', 0, 99999, d=0, sec=3),
    I('low_flow_start_vol', 'Low Flow Start Volume', 'Volume delivered at low flow at the start of each batch before the valve opens fully.', 0, 9999, d=100, sec=4),
    I('low_flow_restart_vol', 'Low Flow Restart Volume', 'Volume delivered at low flow after a batch was stopped and started again.', 0, 9999, d=50, sec=4),
    I('first_trip_vol', 'First Stage Trip Volume', 'Volume before the preset at which the valve reduces to low flow.', 0, 9999, d=150, sec=4),
    I('final_trip_vol', 'Final Trip Volume', 'Volume before the preset at which the valve starts to close, to absorb the closing overrun.', 0, 999, d=5, sec=4),
    I('overrun_limit', 'Overrun Limit', 'Volume by which a batch may exceed its preset before the overrun alarm is raised.', 0, 999, d=20, sec=4),
    E('pump_control', 'Pump Control', 'Whether and when this arm starts the product pump.', 'pump_ctrl', d=1, sec=4),
    I('pump_stop_delay', 'Pump Stop Delay', 'Time the pump keeps running after the valve has closed.', 0, 999, d=10, sec=4, units='s'),
    I('pump_start_delay', 'Pump Start Delay', 'Time between the pump start and the opening of the valve.', 0, 99, d=2, sec=4, units='s'),
    E('flush_product', 'Flush Product', 'Product of the arm delivered last in a sequential blend to flush the arm; Not Used flushes with the last component.', 'blend_comp', d=0, sec=4),
    E('ratio_control', 'Ratio Control Method', 'Which components the controller corrects when a ratio blend drifts from its recipe.', 'ratio_ctrl', d=1, sec=4),
    I('blend_check_vol', 'Blend Check Volume', 'Volume delivered before the blend ratio is checked for the first time.', 0, 9999, d=200, sec=4),
    I('blend_adjust_time', 'Blend Correction Interval', 'Interval between two corrections of the blend ratio.', 1, 99, d=2, sec=4, units='s'),
    I('arm_comm_addr', 'Arm Communications Address', 'Address at which this arm answers on the host link when the arms are addressed one by one.', 1, 99, d=lambda r: r + 1, sec=4),
    E('preset_entry', 'Preset Entry', 'Who enters the preset of a batch at this arm.', 'preset_entry', d=0, sec=3),
    E('preset_change', 'Preset Change During Loading', 'Whether the driver may raise or lower the preset while product flows.', 'no_yes', d=0, sec=3),
    E('top_off', 'Top Off Allowed', 'Whether the driver may deliver a small further volume into a compartment after its batch is complete.', 'no_yes', d=0, sec=4),
    I('top_off_limit', 'Top Off Volume Limit', 'Largest volume that may be delivered as a top off.', 0, 999, d=50, sec=4),
    I('high_flow_delay', 'High Flow Delay', 'Time the arm waits after the low flow start volume before it opens to high flow.', 0, 99, d=0, sec=4, units='s'),
    I('max_batch_time', 'Maximum Batch Time', 'Longest time a batch may take before it is stopped; 0 sets no limit.', 0, 999, d=0, sec=4, units='min'),
    I('valve_close_delay', 'Valve Closure Check Time', 'Time after the close command within which flow must have stopped.', 0, 99, d=5, sec=4, units='s'),
    Screen(19, 300, 'Swing Arm and Safety'),
    E('swing_arm_mode', 'Swing Arm Mode', 'Whether this arm swings between two loading positions and which sides it serves.', 'swing_mode', d=0, sec=4),
    T('swing_side_1_name', 'Swing Side 1 Name', 'Name shown for the first loading position of a swing arm.', 12, 'SIDE 1', sec=2),
    T('swing_side_2_name', 'Swing Side 2 Name', 'Name shown for the second loading position of a swing arm.', 12, 'SIDE 2', sec=2),
    E('vapour_recovery', 'Vapour Recovery Interlock', 'Whether loading needs the vapour recovery hose and unit to be ready.', 'vapour', d=0, sec=4),
    E('deadman_enable', 'Deadman Switch', 'Whether the operator must confirm presence periodically during loading.', 'dis_en', d=0, sec=4),
    I('deadman_interval', 'Deadman Interval', 'Time between the confirmations the deadman switch expects.', 10, 999, d=60, sec=4, units='s'),
    E('hatch_check', 'Hatch Position Check', 'Whether top loading needs the hatch switch to confirm the loading position.', 'dis_en', d=0, sec=4),
    E('add_stop_disable', 'Additives Not Stopping Flow', 'Additives whose faults raise an alarm without stopping the flow of this arm.', 'additive_mask', d=0, sec=4),
    I('drain_time', 'Arm Drain Time', 'Time the arm is left to drain after the valve has closed before the driver is told to disconnect.', 0, 999, d=15, sec=3, units='s'),
    E('stow_check', 'Arm Stowed Check', 'Whether a new transaction needs the arm stowed switch to confirm that the arm is parked.', 'no_yes', d=0, sec=4),
    I('ground_delay', 'Ground Loss Delay', 'Time the ground verification may be lost during flow before the batch stops.', 0, 99, d=1, sec=4, units='s'),
    E('clear_on_stop', 'Clear Display on Stop', 'Whether the batch display is cleared when a batch is stopped by the driver.', 'no_yes', d=0, sec=3),
    Screen(20, 400, 'Delivery and Tickets'),
    I('batches_per_trans', 'Batches per Transaction', 'Largest number of batches in one transaction of this arm.', 1, 10, d=6, sec=3),
    E('auto_batch_start', 'Automatic Batch Start', 'Whether the next batch starts without a key press once the previous batch is complete.', 'no_yes', d=0, sec=3),
    E('display_volume', 'Displayed Volume', 'Volume shown on the display of this arm during loading.', 'batch_vol_type', d=0, sec=4),
    E('print_batch_ticket', 'Print Batch Ticket', 'Whether a ticket is printed for each batch of this arm.', 'no_yes', d=0, sec=3),
    E('print_temp', 'Print Average Temperature', 'Whether the average product temperature is printed on the tickets of this arm.', 'no_yes', d=1, sec=3),
    E('print_density', 'Print Average Density', 'Whether the average density is printed on the tickets of this arm.', 'no_yes', d=1, sec=3),
    E('card_required', 'Driver Card Required', 'Whether a valid driver card must be presented before loading at this arm.', 'no_yes', d=0, sec=4),
    E('prompts_enable', 'Driver Prompts', 'Whether the driver prompts are shown at this arm.', 'dis_en', d=0, sec=3),
    I('max_compartments', 'Maximum Compartment', 'Largest compartment number that may be entered at this arm.', 1, 99, d=8, sec=3),
    E('stop_key_action', 'Stop Key Action', 'What the stop key does during loading at this arm.', 'stop_action', d=0, sec=3),
    T('idle_msg_1', 'Idle Message Line 1', 'First line of the message shown while the arm waits for a driver.', 20, 'READY TO LOAD', sec=1),
    T('idle_msg_2', 'Idle Message Line 2', 'Second line of the message shown while the arm waits for a driver.', 20, 'PRESENT CARD', sec=1),
    I('driver_timeout', 'Driver Entry Timeout', 'Time the driver has for each keypad entry before the transaction is cancelled.', 0, 999, d=60, sec=3, units='s'),
    E('compartment_prompt', 'Ask for Compartment', 'Whether the driver is asked for the compartment number of each batch.', 'no_yes', d=1, sec=3),
    E('print_compartment', 'Print Compartment Numbers', 'Whether the compartment of each batch is printed on the tickets of this arm.', 'no_yes', d=1, sec=3),
    E('print_additive', 'Print Additive Volumes', 'Whether the injected additive volumes are printed on the tickets of this arm.', 'no_yes', d=1, sec=3),
    E('print_hazard', 'Print Hazard Information', 'Whether the hazard classes and UN numbers of the loaded products are printed on the tickets of this arm.', 'no_yes', d=1, sec=3),
    I('ticket_port', 'Ticket Printer Port', 'Serial port of the printer that prints the tickets of this arm; 0 uses the network printer.', 0, 4, d=2, sec=3),
    T('arm_ticket_text', 'Ticket Footer Text', 'Text printed at the foot of the tickets of this arm.', 32, '', sec=2),
    ], rowdesc='Arm', category='AR', offsets=[ARM_NO]))


def sol(name, disp, lo, hi, dec, d):
    return F(name, disp, 'Calibration coefficient %s of the densitometer, from its calibration certificate.' % disp.split()[-1],
             lo, hi, dec, d=d, sec=4)


MTR_NO = ('mtr_no', lambda r: r % 6 + 1)
ARM_OF_ROW = ('arm_no', lambda r: r // 6 + 1)

TABLES.append(Table(11, 'meter_config', 36, 'Meter Configuration', [
    Screen(21, 100, 'Meter Setup'),
    T('meter_tag', 'Meter Tag', 'Tag of the meter, printed on proving reports.', 12, lambda r: 'FQ-%d%02d' % (r // 6 + 1, r % 6 + 1), sec=3),
    T('meter_serial', 'Meter Serial Number', 'Serial number of the meter, printed on proving reports.', 16, '', sec=3),
    E('meter_tech', 'Measuring Principle', 'Measuring principle of the meter, which decides how its pulses are checked.', 'meter_tech', d=0, sec=4),
    E('pulse_input', 'Meter Pulse Input', 'Pulse input to which the meter transmitter is wired.', 'pulse_input', d=lambda r: {0: 1, 6: 3}.get(r, 0), sec=4),
    E('pulse_input_b', 'Channel B Pulse Input', 'Pulse input of the second pulse channel that dual pulse security compares with the first.', 'pulse_input', d=0, sec=5),
    T('meter_size', 'Meter Size', 'Nominal size of the meter, printed on proving reports.', 8, '100 MM', sec=3),
    F('k_factor', 'K-Factor', 'Number of meter pulses per unit of volume.', 0, 99999, 3, d=100.0, sec=5, units='p/unit'),
    F('meter_factor', 'Meter Factor', 'Correction factor of the meter found by proving; the indicated volume is multiplied by it.', 0.8, 1.2, 4, d=1.0, sec=5),
    I('max_flow_rate', 'Maximum Flow Rate', 'Highest flow rate of the meter; the valve is held at or below it.', 0, 99999, d=2400, sec=4),
    I('min_flow_rate', 'Minimum Flow Rate', 'Lowest flow rate of the meter within its accuracy.', 0, 99999, d=250, sec=4),
    I('low_flow_rate', 'Low Flow Rate', 'Flow rate used at the start and at the end of a batch.', 0, 99999, d=400, sec=4),
    E('temp_avg_mode', 'Temperature Averaging', 'How the batch average temperature is formed from the readings.', 'temp_avg', d=0, sec=5),
    E('temp_probe', 'Temperature Probe', 'Kind of temperature probe at the meter.', 'temp_probe', d=1, sec=4),
    E('temp_input', 'Temperature Input', 'Analog input that reads the temperature at the meter.', 'ana_input', d=lambda r: {0: 1, 6: 2}.get(r, 0), sec=4),
    F('temp_offset', 'Temperature Offset', 'Correction added to the measured temperature, found by checking the probe against a reference thermometer.', -10, 10, 2, d=0.0, sec=5),
    F('press_offset', 'Pressure Offset', 'Correction added to the measured line pressure, found by checking the transmitter against a reference gauge.', -99, 99, 2, d=0.0, sec=5),
    E('press_input', 'Pressure Input', 'Analog input that reads the line pressure at the meter.', 'ana_input', d=0, sec=4),
    F('default_press', 'Default Line Pressure', 'Line pressure used for compensation when no pressure transmitter is fitted.', 0, 9999, 1, d=0.0, sec=4),
    F('temp_low_limit', 'Probe Low Limit', 'Lowest temperature the probe may report before the temperature probe fault alarm is raised.', -50, 150, 1, d=-40.0, sec=4),
    F('temp_high_limit', 'Probe High Limit', 'Highest temperature the probe may report before the temperature probe fault alarm is raised.', -50, 150, 1, d=80.0, sec=4),
    F('pulse_b_ratio', 'Channel B Pulse Ratio', 'Number of channel B pulses for each channel A pulse, for transmitters whose two channels differ.', 0, 10, 3, d=1.0, sec=5),
    F('max_line_press', 'Maximum Line Pressure', 'Highest line pressure accepted at this meter before the pressure alarm is raised.', 0, 9999, 1, d=1000.0, sec=4),
    T('meter_cal_date', 'Last Proving Date', 'Date of the last proving of this meter, kept for the records.', 10, '', sec=4),
    E('mf_dev_alarm', 'Meter Factor Deviation Check', 'Whether a new meter factor is compared with the previous one.', 'mf_alarm', d=1, sec=5),
    F('mf_dev_limit', 'Meter Factor Deviation Limit', 'Largest allowed change of the meter factor between two provings, in per cent.', 0, 5, 2, d=0.25, sec=5, units='%'),
    Screen(22, 200, 'Valve Control'),
    E('valve_type', 'Valve Type', 'Kind of control valve that regulates the flow through this meter.', 'valve_type', d=0, sec=4),
    F('ana_p', 'Valve Proportional Gain', 'Proportional gain of the flow control loop of an analog valve.', 0, 100, 2, d=1.0, sec=4),
    F('ana_i', 'Valve Integral Time', 'Integral time of the flow control loop of an analog valve.', 0, 100, 2, d=5.0, sec=4, units='s'),
    F('ana_d', 'Valve Derivative Time', 'Derivative time of the flow control loop of an analog valve.', 0, 100, 2, d=0.0, sec=4, units='s'),
    F('flow_tolerance', 'Flow Rate Tolerance', 'Deviation from the requested flow rate that the valve control accepts without correcting, in per cent.', 0, 25, 1, d=2.0, sec=4, units='%'),
    I('valve_step_time', 'Valve Step Time', 'Length of each opening or closing step of a digital valve.', 10, 9999, d=100, sec=4, units='ms'),
    I('valve_fault_time', 'Valve Fault Time', 'Time the valve may miss the requested flow rate before the valve fault alarm is raised.', 0, 999, d=20, sec=4, units='s'),
    I('valve_close_time', 'Valve Closing Time', 'Time the valve needs to close completely from full flow.', 0, 9999, d=1500, sec=4, units='ms'),
    I('valve_min_open', 'Minimum Valve Opening', 'Smallest output to an analog valve while product flows, in per cent.', 0, 100, d=0, sec=4, units='%'),
    I('valve_max_open', 'Maximum Valve Opening', 'Largest output to an analog valve, in per cent.', 0, 100, d=100, sec=4, units='%'),
    E('valve_fail_action', 'Valve Fault Action', 'What the controller does when the valve does not follow the requested flow rate.', 'valve_fail', d=2, sec=4),
    E('overrun_comp', 'Overrun Compensation', 'Whether the controller learns the closing overrun and closes the valve earlier.', 'dis_en', d=1, sec=4),
    F('overrun_vol', 'Learned Overrun Volume', 'Closing overrun learned from the last batches.', 0, 99, 1, d=0.0, sec=4),
    Screen(23, 300, 'Density'),
    E('dens_source', 'Density Source', 'Where the density used for volume correction of this meter comes from.', 'dens_source', d=0, sec=4),
    E('densitometer_type', 'Densitometer Type', 'Kind of densitometer fitted at this meter.', 'densitometer', d=0, sec=4),
    E('dens_input', 'Densitometer Pulse Input', 'Pulse input that reads the frequency of the densitometer.', 'pulse_input', d=0, sec=4),
    E('dens_ana_input', 'Densitometer Analog Input', 'Analog input that reads a densitometer with a current output.', 'ana_input', d=0, sec=4),
    F('dens_low_alarm', 'Density Low Limit', 'Lowest density the densitometer may report before its fault alarm is raised.', 0, 9999, 1, d=600.0, sec=4),
    F('dens_high_alarm', 'Density High Limit', 'Highest density the densitometer may report before its fault alarm is raised.', 0, 9999, 1, d=1100.0, sec=4),
    I('dens_sample_time', 'Density Sample Time', 'Interval at which the densitometer is read during flow.', 1, 999, d=5, sec=4, units='s'),
    F('dens_damping', 'Density Damping', 'Time constant of the filter applied to density readings.', 0, 99, 1, d=2.0, sec=4, units='s'),
    Screen(24, 400, 'Solartron Densitometer'),
    sol('sol1_k0', 'Coefficient K0', -99999, 99999, 3, -1100.0),
    sol('sol1_k1', 'Coefficient K1', -1, 1, 8, -0.00026),
    sol('sol1_k2', 'Coefficient K2', -1, 1, 8, 0.00079),
    sol('sol1_k18', 'Coefficient K18', -1, 1, 8, 0.0),
    sol('sol1_k19', 'Coefficient K19', -1, 1, 8, 0.0),
    sol('sol1_k20a', 'Coefficient K20A', -1, 1, 8, 0.0),
    sol('sol1_k20b', 'Coefficient K20B', -1, 1, 8, 0.0),
    sol('sol1_k21a', 'Coefficient K21A', -1, 1, 8, 0.0),
    sol('sol1_k21b', 'Coefficient K21B', -1, 1, 8, 0.0),
    F('sol1_cal_temp', 'Calibration Temperature', 'Temperature at which the densitometer was calibrated.', -50, 150, 1, d=20.0, sec=4),
    Screen(25, 430, 'Sarasota Densitometer'),
    F('spool_d0', 'Calibration Density D0', 'Calibration density constant of the densitometer, from its certificate.', 0, 9999, 3, d=812.5, sec=4),
    F('spool_t0', 'Calibration Period T0', 'Calibration period constant of the densitometer in microseconds, from its certificate.', 0, 9999, 3, d=575.0, sec=4, units='us'),
    F('spool_k', 'Spool Constant K', 'Spool constant of the densitometer, from its certificate.', 0, 9, 6, d=0.42, sec=4),
    F('spool_tcoef', 'Temperature Coefficient', 'Temperature coefficient of the densitometer, from its certificate.', -1, 1, 8, d=0.0, sec=4),
    F('spool_pcoef', 'Pressure Coefficient', 'Pressure coefficient of the densitometer, from its certificate.', -1, 1, 8, d=0.0, sec=4),
    F('spool_cal_temp', 'Calibration Temperature', 'Temperature at which the densitometer was calibrated.', -50, 150, 1, d=20.0, sec=4),
    Screen(27, 450, 'UGC Densitometer'),
    F('tube_k0', 'Constant K0', 'Constant K0 of the densitometer equation, from the calibration certificate.', -99999, 99999, 3, d=0.0, sec=4),
    F('tube_k1', 'Constant K1', 'Constant K1 of the densitometer equation, from the calibration certificate.', -1, 1, 8, d=0.0, sec=4),
    F('tube_k2', 'Constant K2', 'Constant K2 of the densitometer equation, from the calibration certificate.', -1, 1, 8, d=0.0, sec=4),
    F('tube_kt1', 'Temperature Constant KT1', 'First temperature correction constant, from the calibration certificate.', -1, 1, 8, d=0.0, sec=4),
    F('tube_kt2', 'Temperature Constant KT2', 'Second temperature correction constant, from the calibration certificate.', -1, 1, 8, d=0.0, sec=4),
    F('tube_kp1', 'Pressure Constant KP1', 'First pressure correction constant, from the calibration certificate.', -1, 1, 8, d=0.0, sec=4),
    F('tube_kp2', 'Pressure Constant KP2', 'Second pressure correction constant, from the calibration certificate.', -1, 1, 8, d=0.0, sec=4),
    Screen(28, 470, 'Other Densitometer'),
    F('oth_a', 'Equation Constant A', 'Constant A of the density equation A + B x T + C x T x T, where T is the period of the densitometer signal.', -99999, 99999, 4, d=0.0, sec=4),
    F('oth_b', 'Equation Constant B', 'Constant B of the density equation A + B x T + C x T x T, where T is the period of the densitometer signal.', -99999, 99999, 4, d=0.0, sec=4),
    F('oth_c', 'Equation Constant C', 'Constant C of the density equation A + B x T + C x T x T, where T is the period of the densitometer signal.', -99999, 99999, 4, d=0.0, sec=4),
    F('oth_tcoef', 'Temperature Coefficient', 'Temperature correction applied to the computed density per degree away from the calibration temperature.', -1, 1, 8, d=0.0, sec=4),
    F('oth_pcoef', 'Pressure Coefficient', 'Pressure correction applied to the computed density per unit of pressure.', -1, 1, 8, d=0.0, sec=4),
    Screen(29, 600, 'Meter Linearisation'),
    E('linearize', 'Meter Factor Mode', 'Whether one meter factor is used at every flow rate or the factor is interpolated between flow rate points.', 'linearize', d=0, sec=5),
    F('prove_vol', 'Prover Volume', 'Certified volume of the prover tank or test measure used for this meter.', 0, 99999, 2, d=1000.0, sec=5),
    I('prove_runs', 'Number of Prove Runs', 'Number of consecutive prove runs that must agree before a meter factor is accepted.', 1, 10, d=3, sec=5),
    F('prove_repeat_limit', 'Prove Repeatability Limit', 'Largest spread of the run factors accepted for a prove, in per cent.', 0, 1, 3, d=0.05, sec=5, units='%'),
    ] + sum([[
        I('mf_flow_%d' % k, 'Linearisation Flow Rate %d' % k, 'Flow rate of linearisation point %d; points are entered in rising order.' % k, 0, 99999, d=[300, 600, 900, 1200, 1500, 1800, 2100, 2400][k - 1], sec=5),
        F('mf_factor_%d' % k, 'Linearisation Factor %d' % k, 'Meter factor found by proving at the flow rate of linearisation point %d.' % k, 0.8, 1.2, 4, d=1.0, sec=5),
    ] for k in range(1, 9)], []),
    rowdesc='Meter', category='M', offsets=[ARM_OF_ROW, MTR_NO]))

PRODUCT_NAMES = ['ULP 91', 'ULP 95', 'DIESEL', 'ETHANOL', 'BIODIESEL', 'KEROSENE']
PRODUCT_CODES = ['ULP91', 'ULP95', 'DSL', 'ETH', 'BIO', 'KER']
PRODUCT_UN = ['1203', '1203', '1202', '1170', '1202', '1223']
PRODUCT_GROUP = [0, 0, 1, 3, 4, 2]
PRODUCT_DENS = [745.0, 750.0, 835.0, 794.0, 880.0, 800.0]
PRODUCT_TABLE = [6, 6, 6, 14, 13, 6]
PRD_NO = ('prd_no', lambda r: r % 6 + 1)
# product row -> additive bits: detergent into ULP 91, lubricity into diesel, on arms 1 and 2
ADDITIVES = {0: 1, 2: 2, 6: 4, 8: 8}


def pr(lst):
    return lambda r: lst[r % 6]


TABLES.append(Table(12, 'product_config', 36, 'Product Configuration', [
    Screen(30, 100, 'Product Identification'),
    T('product_id', 'Product Code', 'Short code of the product used by the host and printed on tickets.', 12, pr(PRODUCT_CODES), sec=2),
    E('hm_class_1', 'Primary Hazard Class', 'Main dangerous goods class of the product, printed on the delivery ticket.', 'hazard_class', d=3, sec=2),
    E('hm_class_2', 'Subsidiary Hazard Class', 'Further dangerous goods class of the product, printed on the delivery ticket when set.', 'hazard_class', d=0, sec=2),
    T('product_name', 'Product Name', 'Name of the product shown on the display and printed on tickets.', 20, pr(PRODUCT_NAMES), sec=2),
    E('product_group', 'Product Group', 'Group of the product, used to select the reports and the compatible flush products.', 'product_group', d=pr(PRODUCT_GROUP), sec=3),
    T('un_number', 'UN Number', 'Four digit dangerous goods number of the product.', 6, pr(PRODUCT_UN), sec=2),
    T('prd_ticket_name', 'Ticket Product Name', 'Product name printed on tickets when it differs from the display name.', 32, '', sec=2),
    T('prd_host_code', 'Product Host Code', 'Code by which the host names this product in its orders.', 8, pr(PRODUCT_CODES), sec=2),
    E('prd_compat_group', 'Compatible Flush Group', 'Product group that may follow this product in the same compartment without flushing.', 'product_group', d=pr(PRODUCT_GROUP), sec=3),
    T('prd_ticket_line', 'Ticket Remark', 'Remark printed on the ticket line of this product.', 32, '', sec=2),
    T('hazard_id_no', 'Hazard Identification Number', 'Hazard identification number shown on the orange plate of the vehicle for this product.', 4, pr(['33', '33', '30', '33', '30', '30']), sec=2),
    T('hazard_text', 'Hazard Ticket Text', 'Hazard description printed on the delivery ticket.', 32, '', sec=2),
    Screen(31, 200, 'Product Flow Rates'),
    I('prd_max_flow', 'Maximum Product Flow Rate', 'Highest flow rate at which this product may be loaded; 0 uses the maximum of the meter.', 0, 99999, d=0, sec=4),
    I('prd_min_flow', 'Minimum Product Flow Rate', 'Lowest flow rate at which this product may be loaded before the low flow alarm.', 0, 99999, d=0, sec=4),
    I('prd_low_flow', 'Product Low Flow Rate', 'Flow rate at the start and end of batches of this product; 0 uses the low flow rate of the meter.', 0, 99999, d=0, sec=4),
    I('prd_low_start_vol', 'Product Low Flow Start Volume', 'Volume of this product delivered at low flow at the start of a batch; 0 uses the value of the arm.', 0, 9999, d=0, sec=4),
    I('prd_low_stop_vol', 'Product Low Flow Stop Volume', 'Volume of this product delivered at low flow at the end of a batch; 0 uses the first stage trip volume of the arm.', 0, 9999, d=0, sec=4),
    I('prd_restart_flow', 'Product Restart Flow Rate', 'Flow rate used when a stopped batch of this product is started again; 0 uses the low flow rate.', 0, 99999, d=0, sec=4),
    I('prd_flush_vol', 'Flush Volume', 'Volume of this product delivered last in a blend to flush the arm.', 0, 9999, d=0, sec=4),
    I('prd_max_batch', 'Maximum Batch of Product', 'Largest batch of this product; 0 uses the maximum preset of the arm.', 0, 99999, d=0, sec=4),
    Screen(32, 300, 'Product Additives'),
    E('prd_add_enable', 'Additive Injection', 'Whether additives are injected into this product.', 'dis_en', d=lambda r: 1 if r in ADDITIVES else 0, sec=3),
    E('prd_add_mask', 'Additives Injected', 'Additive injectors that inject into this product.', 'additive_mask', d=lambda r: ADDITIVES.get(r, 0), sec=3),
    F('prd_add_rate', 'Default Additive Rate', 'Additive volume per 1000 units of this product when it is loaded without a recipe.', 0, 9999, 2, d=0.0, sec=3),
    I('prd_add_delay', 'Additive Start Delay', 'Volume of this product delivered before additive injection starts.', 0, 9999, d=0, sec=3),
    I('prd_add_min_vol', 'Minimum Volume for Injection', 'Smallest batch of this product that receives additive.', 0, 9999, d=100, sec=3),
    E('prd_add_check', 'Additive Verification', 'Whether the batch stops when the additive of this product cannot be verified.', 'dis_en', d=1, sec=4),
    Screen(33, 400, 'Volume Correction'),
    E('api_table', 'Volume Correction Table', 'Petroleum measurement table used to correct the volume of this product to the reference temperature.', 'api_table', d=pr(PRODUCT_TABLE), sec=5),
    F('ref_dens', 'Reference Density', 'Density of the product at the reference temperature, used for volume correction.', 0, 9999, 1, d=pr(PRODUCT_DENS), sec=4),
    E('ref_dens_units', 'Reference Density Units', 'Unit in which the reference density of this product is entered.', 'dens_units', d=2, sec=4),
    F('tcoeff_expansion', 'Thermal Expansion Coefficient', 'Coefficient of thermal expansion per degree, used by the tables that correct with a coefficient instead of a density.', 0, 0.01, 7, d=0.0, sec=5),
    E('temp_comp', 'Temperature Compensation', 'Whether the volume of this product is corrected to the reference temperature.', 'temp_comp', d=1, sec=5),
    E('press_comp', 'Pressure Compensation', 'Whether the volume of this product is corrected for the line pressure.', 'press_comp', d=0, sec=5),
    F('compress_factor', 'Compressibility Factor', 'Compressibility of the product per unit of pressure, used for pressure compensation.', 0, 0.001, 8, d=0.0, sec=5),
    F('vapour_pressure', 'Equilibrium Vapour Pressure', 'Vapour pressure of the product at the flowing temperature, used for pressure compensation.', 0, 9999, 1, d=0.0, sec=4),
    E('ref_temp_sel', 'Reference Temperature', 'Reference temperature to which this product is corrected.', 'ref_temp', d=0, sec=5),
    F('default_temp', 'Default Temperature', 'Temperature used for compensation when the temperature probe fails.', -50, 150, 1, d=15.0, sec=4),
    Screen(34, 500, 'Product Limits'),
    F('prd_temp_low', 'Low Temperature Limit', 'Lowest product temperature accepted during loading.', -50, 150, 1, d=-20.0, sec=4),
    F('prd_temp_high', 'High Temperature Limit', 'Highest product temperature accepted during loading.', -50, 150, 1, d=50.0, sec=4),
    F('prd_dens_low', 'Low Density Limit', 'Lowest measured density accepted during loading.', 0, 9999, 1, d=0.0, sec=4),
    F('prd_dens_high', 'High Density Limit', 'Highest measured density accepted during loading.', 0, 9999, 1, d=9999.0, sec=4),
    F('prd_press_low', 'Low Pressure Limit', 'Lowest line pressure accepted while this product is loaded.', 0, 9999, 1, d=0.0, sec=4),
    F('prd_flow_dev', 'Flow Deviation Limit', 'Largest deviation of the flow rate of this product from its set point before an alarm, in per cent.', 0, 100, 1, d=10.0, sec=4, units='%'),
    F('prd_press_high', 'High Pressure Limit', 'Highest line pressure accepted while this product is loaded.', 0, 9999, 1, d=1000.0, sec=4),
    E('prd_limit_stop', 'Stop on Limit Violation', 'Whether a batch of this product stops when its temperature or density leaves the limits.', 'no_yes', d=0, sec=4),
    ], rowdesc='Product', category='P', offsets=[ARM_OF_ROW, PRD_NO]))

TABLES.append(Table(13, 'bay_config', 2, 'Bay Configuration', [
    Screen(35, 100, 'Bay Permissives'),
    E('bay_perm_1_type', 'Bay Permissive 1 Type', 'Kind of signal that bay permissive 1 expects before any arm of the bay may load.', 'permissive_type', d=0, sec=4),
    T('bay_perm_1_msg', 'Bay Permissive 1 Message', 'Text shown while bay permissive 1 is missing.', 20, 'BAY PERMISSIVE 1', sec=2),
    E('bay_perm_1_start', 'Bay Permissive 1 Checking', 'When bay permissive 1 is checked.', 'permissive_start', d=2, sec=4),
    E('bay_perm_2_type', 'Bay Permissive 2 Type', 'Kind of signal that bay permissive 2 expects before any arm of the bay may load.', 'permissive_type', d=0, sec=4),
    T('bay_perm_2_msg', 'Bay Permissive 2 Message', 'Text shown while bay permissive 2 is missing.', 20, 'BAY PERMISSIVE 2', sec=2),
    E('bay_perm_2_start', 'Bay Permissive 2 Checking', 'When bay permissive 2 is checked.', 'permissive_start', d=2, sec=4),
    T('bay_name', 'Bay Name', 'Name of the bay shown on the display and printed on bay reports.', 16, lambda r: 'GANTRY %s' % 'AB'[r], sec=2),
    T('bay_id', 'Bay Identifier', 'Identifier of the bay printed on tickets and bay reports.', 8, lambda r: 'BAY %s' % 'AB'[r], sec=2),
    I('bay_estop_input', 'Bay Emergency Stop Input', 'Digital input of the bay emergency stop; 0 when the bay has none.', 0, 43, d=0, sec=4),
    I('bay_perm_delay', 'Bay Permissive Loss Delay', 'Time a bay permissive may be missing during flow before the arms of the bay stop.', 0, 99, d=2, sec=4, units='s'),
    I('bay_max_active', 'Maximum Active Arms', 'Largest number of arms of the bay that may load at the same time.', 1, 6, d=6, sec=4),
    Screen(36, 700, 'Bay Reports'),
    E('rep_sel_bay', 'Bay Report', 'Kind of bay report printed.', 'rep_sel', d=0, sec=3),
    T('rep_print_time_bay', 'Bay Report Print Time', 'Time of day, as HH:MM, at which the bay report is printed.', 5, '06:00', sec=3),
    I('rep_int_bay', 'Bay Report Interval', 'Hours between two bay reports; 0 prints once a day at the print time.', 0, 24, d=0, sec=3, units='h'),
    E('rep_res_bay', 'Bay Report Totals Reset', 'When the totals of the bay report are reset.', 'rep_res', d=1, sec=3),
    I('rep_pages_bay', 'Bay Report Copies', 'Number of copies of each bay report.', 1, 9, d=1, sec=3),
    I('rep_port_bay', 'Bay Report Printer Port', 'Serial port of the printer that prints the bay reports; 0 uses the network printer.', 0, 4, d=2, sec=3),
    T('rep_title_bay', 'Bay Report Title', 'Title printed at the head of each bay report.', 32, 'BAY REPORT', sec=2),
    E('rep_prd_bay', 'Totals by Product', 'Whether the bay report lists the delivered volumes product by product.', 'no_yes', d=1, sec=3),
    I('bay_lamp_output', 'Bay Status Lamp Output', 'Digital output of the lamp that shows the bay is ready; 0 when none.', 0, 78, d=0, sec=4),
    E('rep_hm_bay', 'Hazard Class Summary', 'Whether the bay report ends with the delivered volumes by hazard class.', 'no_yes', d=0, sec=3),
    ], rowdesc='Bay', category='B'))

RECIPES = [
    ('ULP 91', [(1, 100.0)]), ('ULP 95', [(2, 100.0)]), ('DIESEL', [(3, 100.0)]),
    ('E10 ULP 91', [(1, 90.0), (4, 10.0)]), ('B5 DIESEL', [(3, 95.0), (5, 5.0)]),
    ('E85', [(4, 85.0), (1, 15.0)]),
]


def recipe_val(r, what, k=0):
    if r >= 2 * len(RECIPES):
        return {'used': 0, 'name': '', 'comp': 0, 'pct': 0.0, 'type': 0, 'hm': 0}[what]
    name, comps = RECIPES[r % len(RECIPES)]
    if what == 'used':
        return r // len(RECIPES) + 1
    if what == 'name':
        return name
    if what == 'type':
        return 0 if len(comps) == 1 else 1
    if what == 'hm':
        return comps[0][0]
    if k < len(comps):
        return comps[k][0] if what == 'comp' else comps[k][1]
    return 0 if what == 'comp' else 0.0


def recipe_cols():
    cols = [
        E('recipe_used', 'Recipe Arm', 'Arm on which this recipe is loaded; Not Used hides the recipe from the driver.', 'recipe_arm', d=lambda r: recipe_val(r, 'used'), sec=3),
        T('recipe_name', 'Recipe Name', 'Name of the recipe shown to the driver and printed on tickets.', 20, lambda r: recipe_val(r, 'name'), sec=2),
        E('hm_class_prod', 'Hazard Class Product', 'Component whose hazard classes are printed on the ticket for this recipe.', 'blend_comp', d=lambda r: recipe_val(r, 'hm'), sec=3),
    ]
    for k in range(1, 7):
        cols += [
            E('blend_comp%d' % k, 'Blend Component %d' % k, 'Product of the arm used as component %d of this recipe.' % k, 'blend_comp',
              d=lambda r, k=k: recipe_val(r, 'comp', k - 1), sec=3),
            F('blend_pct%d' % k, 'Blend Percentage %d' % k, 'Share of component %d in the recipe, in per cent of the batch.' % k, 0, 100, 2,
              d=lambda r, k=k: recipe_val(r, 'pct', k - 1), sec=3, units='%'),
        ]
    cols += [
        E('recipe_type', 'Recipe Type', 'How the components of the recipe are blended.', 'recipe_type', d=lambda r: recipe_val(r, 'type'), sec=3),
        F('blend_tolerance', 'Blend Tolerance', 'Largest deviation of a component from its percentage before the blend ratio alarm, in per cent.', 0, 10, 2, d=0.5, sec=4, units='%'),
        I('recipe_max_preset', 'Recipe Maximum Preset', 'Largest batch of this recipe; 0 uses the maximum preset of the arm.', 0, 99999, d=0, sec=3),
        E('recipe_flush_comp', 'Flush Component', 'Component delivered last to flush the arm at the end of a batch of this recipe.', 'blend_comp', d=0, sec=3),
        I('recipe_min_preset', 'Recipe Minimum Preset', 'Smallest batch of this recipe; 0 uses the minimum preset of the arm.', 0, 99999, d=0, sec=3),
        E('recipe_add_allowed', 'Additives Allowed', 'Whether additives may be injected into batches of this recipe.', 'no_yes', d=1, sec=3),
        T('recipe_ticket_name', 'Recipe Ticket Name', 'Name printed on the ticket for this recipe when it differs from the recipe name.', 32, '', sec=2),
        T('recipe_desc', 'Recipe Description', 'Free description of the recipe for the terminal records.', 32, '', sec=2),
        I('recipe_low_start', 'Recipe Low Flow Start Volume', 'Volume delivered at low flow at the start of a batch of this recipe; 0 uses the value of the arm.', 0, 9999, d=0, sec=3),
        T('recipe_code', 'Recipe Host Code', 'Code by which the host selects this recipe.', 8, lambda r: '%02d' % (r + 1), sec=2),
    ]
    return cols


TABLES.append(Table(14, 'recipe_config', 50, 'Recipes', [
    Screen(37, 0, 'Recipe Setup')] + recipe_cols(),
    rowdesc='Recipe', category='R', offsets=[('recipe_no', lambda r: r + 1)]))
