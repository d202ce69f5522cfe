"""Load arm layout, system, security, features, alarms and communications."""
from tk4_core import Screen, Table, I, F, T, E, IP, PASS

TABLES = []


def arm_layout_cols():
    cols = [E('num_physical_arms', 'Number of Load Arms',
              'Number of load arms that this controller meters; a value of 0 is treated as one arm.',
              'arm_count', d=2, sec=4, code=1)]
    # The controller numbers the layout in pairs (configuration, products) from 2,
    # then the ratio product counts from 14.
    # two sequential blending arms with five products each
    arm_codes = {1: 1, 2: 1}
    arm_prds = {1: 5, 2: 5}
    for a in range(1, 7):
        cols += [
            E('arm%d_config' % a, 'Arm %d Configuration' % a,
              'Blending configuration of arm %d, which decides how many meters the arm has and how products are delivered through them.' % a,
              'arm_code', d=arm_codes.get(a, 0), sec=4, code=2 * a),
            E('arm%d_num_prds' % a, 'Arm %d Number of Products' % a,
              'Number of products that can be delivered on arm %d.' % a,
              'prd_count', d=arm_prds.get(a, 1), sec=4, code=2 * a + 1),
            E('arm%d_ratio_prds' % a, 'Arm %d Ratio Blended Products' % a,
              'Number of products of arm %d that are ratio blended; the remaining products are delivered sequentially through the last meter.' % a,
              'prd_count', d=0, sec=4, code=13 + a),
        ]
    return cols


TABLES.append(Table(1, 'load_arm_layout', 1, 'Load Arm Layout', [
    Screen(1, 0, 'Load Arm Layout')] + arm_layout_cols(),
    rowdesc='Load Arm Layout', category='CF'))

TABLES.append(Table(2, 'system_config', 1, 'System Configuration', [
    Screen(6, 100, 'General Settings'),
    T('date_entry', 'Date', 'Current date of the controller clock; it is set with the SD command of the terminal emulator.', 10, '01/01/27', sec=5),
    T('clock_entry', 'Time', 'Current time of the controller clock; it is set with the SD command of the terminal emulator.', 8, '00:00:00', sec=5),
    T('mac_address', 'MAC Address', 'Hardware address of the Ethernet interface, reported by the controller.', 17, '00:00:00:00:00:00', sec=5),
    T('firmware_revision', 'Firmware Revision', 'Revision of the firmware that runs in the controller.', 16, '', sec=5),
    # Kept for the previous generation's code table; the licensed value lives in feature_config.
    I('max_arms', 'Maximum Arms', 'Largest number of load arms the controller hardware supports.', 1, 6, d=6, sec=5, mask=0, noscreen=True),
    T('terminal_name', 'Terminal Name', 'Name of the loading terminal, printed in the heading of every ticket and report.', 24, 'LOADING TERMINAL', sec=3),
    T('unit_tag', 'Controller Tag', 'Short tag that identifies this controller on tickets and in host messages.', 8, 'TK4-01', sec=3),
    T('site_address_1', 'Terminal Address Line 1', 'First line of the terminal address printed on tickets and reports.', 32, '', sec=3),
    T('site_address_2', 'Terminal Address Line 2', 'Second line of the terminal address printed on tickets and reports.', 32, '', sec=3),
    T('site_phone', 'Terminal Telephone', 'Telephone number of the terminal printed on tickets.', 20, '', sec=3),
    E('language', 'Display Language', 'Language of the texts on the controller display and on tickets.', 'lang', d=0, sec=2),
    E('date_fmt_sel', 'Date Format', 'Order of day, month and year in dates shown and printed by the controller.', 'date_style', d=1, sec=3),
    E('time_fmt_sel', 'Time Format', 'Whether times are shown on a 24 hour or a 12 hour clock.', 'time_style', d=0, sec=3),
    E('dec_comma_sel', 'Decimal Separator', 'Character that separates the whole and fractional parts of numbers on the display and on tickets.', 'dec_sep', d=0, sec=3),
    E('dst_enable', 'Daylight Saving Adjustment', 'Whether the clock follows daylight saving time automatically.', 'no_yes', d=0, sec=3),
    F('utc_offset', 'UTC Offset', 'Difference between local time and coordinated universal time, in hours.', -12, 14, 1, d=0.0, sec=3, units='h'),
    I('contract_hour', 'Contract Day Start Hour', 'Hour of the day at which the daily totals and the daily bay reports roll over.', 0, 23, d=6, sec=3, units='h'),
    Screen(7, 200, 'Units of Measure'),
    E('volume_units', 'Volume Units', 'Unit in which all volumes are measured, displayed and printed.', 'vol_units', d=0, sec=5),
    E('vol_resolution', 'Volume Display Resolution', 'Number of decimal places shown for delivered volumes.', 'vol_resolution', d=0, sec=5),
    E('flow_rate_units', 'Flow Rate Time Base', 'Time base of flow rates: volume per minute or volume per hour.', 'flow_units', d=0, sec=4),
    E('flow_rate_desc', 'Flow Rate Units Label', 'Label shown beside flow rates on the display and on tickets.', 'flow_desc', d=0, sec=4),
    E('temp_units', 'Temperature Units', 'Unit in which temperatures are entered, displayed and printed.', 'temp_units', d=0, sec=4),
    E('dens_units', 'Density Units', 'Unit in which densities are entered, displayed and printed.', 'dens_units', d=2, sec=4),
    E('press_units', 'Pressure Units', 'Unit in which pressures are entered, displayed and printed.', 'press_units', d=0, sec=4),
    E('mass_units', 'Mass Units', 'Unit in which delivered mass is displayed and printed.', 'mass_units', d=0, sec=4),
    F('ref_temperature', 'Reference Temperature', 'Base temperature to which standard volumes are corrected.', -20, 60, 1, d=15.0, sec=5, units='deg'),
    F('ref_pressure', 'Reference Pressure', 'Base pressure to which standard volumes are corrected, in the pressure units.', 0, 9999, 2, d=101.33, sec=5),
    T('vol_print_format', 'Volume Print Format', 'Print format of volumes on tickets and reports, as a field width and decimals.', 8, '%8.0f', sec=3),
    T('temp_print_format', 'Temperature Print Format', 'Print format of temperatures on tickets and reports, as a field width and decimals.', 8, '%6.1f', sec=3),
    T('dens_print_format', 'Density Print Format', 'Print format of densities on tickets and reports, as a field width and decimals.', 8, '%7.1f', sec=3),
    T('mass_print_format', 'Mass Print Format', 'Print format of masses on tickets and reports, as a field width and decimals.', 8, '%8.0f', sec=3),
    Screen(8, 300, 'Pulse Security'),
    E('pulse_mode_type', 'Pulse Security Mode', 'How meter pulses are checked: a single channel, or two channels compared with each other.', 'pulse_mode', d=0, sec=5),
    E('xmit_integrity', 'Transmitter Integrity Check', 'Whether the loops of temperature, pressure and density transmitters are checked for breaks and out-of-range signals.', 'xmit_integrity', d=1, sec=5),
    I('pulse_err_limit', 'Pulse Error Limit', 'Number of missing or extra pulses between the two channels that raises the dual pulse alarm.', 0, 9999, d=10, sec=5),
    I('pulse_err_reset', 'Pulse Error Reset Count', 'Number of good pulses after which the pulse error counter is cleared.', 0, 99999, d=10000, sec=5),
    F('pulse_ratio_tol', 'Channel Ratio Tolerance', 'Largest difference between the pulse counts of the two channels, in per cent, that is not counted as a pulse error.', 0, 10, 2, d=0.5, sec=5, units='%'),
    I('max_pulse_freq', 'Maximum Pulse Frequency', 'Highest meter pulse frequency accepted; faster pulse trains raise an alarm.', 1, 10000, d=5000, sec=4, units='Hz'),
    I('no_flow_timeout', 'No Flow Timeout', 'Time the valve may stay open without flow before the no flow alarm stops the batch.', 0, 999, d=60, sec=3, units='s'),
    I('unauth_flow_limit', 'Unauthorised Flow Limit', 'Volume that may pass a meter without an active batch before the unauthorised flow alarm is raised.', 0, 999, d=10, sec=4),
    Screen(9, 400, 'Display and Timers'),
    I('dyn_disp_timeout', 'Dynamic Display Timeout', 'Time after which the display returns from an information screen to the loading screen.', 0, 999, d=30, sec=3, units='s'),
    I('auto_reset_timer', 'Automatic Transaction Reset', 'Time after the end of a transaction after which the arm is reset automatically; 0 disables the automatic reset.', 0, 999, d=0, sec=3, units='min'),
    E('backlight_mode', 'Display Backlight', 'How the display backlight behaves when the keypad is not used.', 'backlight', d=1, sec=2),
    I('backlight_timeout', 'Backlight Timeout', 'Time without key presses after which the backlight switches off or dims.', 0, 3600, d=300, sec=2, units='s'),
    I('display_contrast', 'Display Contrast', 'Contrast of the display, in per cent.', 0, 100, d=60, sec=1, units='%'),
    E('alarm_beep', 'Alarm Beeper', 'Whether the controller sounds its beeper while an alarm is active.', 'off_on', d=1, sec=2),
    E('keypad_beep', 'Keypad Beep', 'Whether the controller beeps at each key press.', 'off_on', d=1, sec=1),
    I('prog_mode_timeout', 'Program Mode Timeout', 'Time without key presses after which the controller leaves program mode.', 1, 999, d=10, sec=4, units='min'),
    I('start_after_stop', 'Start after Stop Delay', 'Time a batch must stay stopped before it may be started again.', 0, 999, d=5, sec=3, units='s'),
    I('batch_timeout', 'Batch Inactivity Timeout', 'Time an authorised batch may wait for a start before it is cancelled; 0 waits without limit.', 0, 9999, d=600, sec=3, units='s'),
    I('trans_timeout', 'Transaction Timeout', 'Time an open transaction may stay without a batch before it is ended automatically; 0 waits without limit.', 0, 9999, d=60, sec=3, units='min'),
    E('ticket_mode', 'Ticket Printing', 'When delivery tickets are printed.', 'ticket_mode', d=2, sec=3),
    I('ticket_copies', 'Ticket Copies', 'Number of copies printed of each delivery ticket.', 1, 5, d=1, sec=2),
    T('ticket_header_1', 'Ticket Header Line 1', 'First header line printed on every ticket.', 32, '', sec=2),
    T('ticket_header_2', 'Ticket Header Line 2', 'Second header line printed on every ticket.', 32, '', sec=2),
    T('ticket_header_3', 'Ticket Header Line 3', 'Third header line printed on every ticket.', 32, '', sec=2),
    I('ticket_width', 'Ticket Width', 'Number of characters printed on one ticket line.', 40, 132, d=80, sec=3),
    I('ticket_feed_lines', 'Ticket Feed Lines', 'Blank lines fed after each ticket so it can be torn off.', 0, 20, d=6, sec=3),
    E('daily_report', 'Daily Report', 'Whether a daily report of the deliveries is printed.', 'no_yes', d=0, sec=3),
    T('daily_report_time', 'Daily Report Time', 'Time of day, as HH:MM, at which the daily report is printed.', 5, '06:00', sec=3),
    I('shift_count', 'Shifts per Day', 'Number of shifts whose totals are kept and printed separately; 0 keeps no shift totals.', 0, 4, d=0, sec=3),
    T('shift_1_start', 'Shift 1 Start', 'Time of day, as HH:MM, at which the first shift starts.', 5, '06:00', sec=3),
    T('shift_2_start', 'Shift 2 Start', 'Time of day, as HH:MM, at which the second shift starts.', 5, '14:00', sec=3),
    T('shift_3_start', 'Shift 3 Start', 'Time of day, as HH:MM, at which the third shift starts.', 5, '22:00', sec=3),
    T('shift_4_start', 'Shift 4 Start', 'Time of day, as HH:MM, at which the fourth shift starts.', 5, '', sec=3),
    E('print_alarm_log', 'Print Alarms', 'Whether every alarm is printed on the ticket printer when it is raised.', 'no_yes', d=0, sec=3),
    E('archive_mode', 'Transaction Archive Mode', 'What the controller does when its transaction archive is full.', 'archive_mode', d=0, sec=4),
    Screen(10, 500, 'Features and Options'),
    E('load_authorisation', 'Load Authorisation', 'Who authorises a load: the operator at the keypad, the host, a driver card or card and host together.', 'load_auth', d=0, sec=4),
    I('prove_interval', 'Proving Reminder Interval', 'Days after the last proving of a meter at which the controller reminds the operator to prove it again; 0 disables the reminder.', 0, 999, d=90, sec=4, units='d'),
    I('maint_interval', 'Maintenance Reminder Interval', 'Days between two maintenance reminders; 0 disables the reminder.', 0, 999, d=0, sec=3, units='d'),
    E('batch_vol_type', 'Batch Volume Type', 'Volume that presets, the display and the batch totals are based on.', 'batch_vol_type', d=0, sec=5),
    ]
    # feature_config columns share screen 10 (see feature_config below)
    , rowdesc='System', category='SY'))

TABLES.append(Table(3, 'security_config', 1, 'Security Configuration', [
    Screen(26, 900, 'Security Directory'),
    E('sec_input_1', 'Security Input 1 Function', 'Function of the first security input of the controller.', 'sec_input_func', d=1, sec=5),
    E('sec1_in_acc_lev', 'Security Input 1 Access Level', 'Access level granted while security input 1 is active.', 'sec_level', d=3, sec=5),
    E('sec_input_2', 'Security Input 2 Function', 'Function of the second security input of the controller.', 'sec_input_func', d=2, sec=5),
    E('sec2_in_acc_lev', 'Security Input 2 Access Level', 'Access level granted while security input 2 is active.', 'sec_level', d=4, sec=5),
    E('diag_sec_level', 'Diagnostics Access Level', 'Access level needed to use the diagnostic screens of the controller.', 'sec_level', d=2, sec=4),
    E('keypad_sec_level', 'Keypad Program Mode Level', 'Lowest access level that may enter program mode from the keypad.', 'sec_level', d=1, sec=4),
    I('wrong_code_limit', 'Passcode Attempts Before Lockout', 'Number of wrong passcodes accepted before the keypad is locked.', 1, 10, d=3, sec=4),
    I('lockout_time', 'Keypad Lockout Time', 'Time the keypad stays locked after too many wrong passcodes.', 0, 999, d=15, sec=4, units='min'),
    E('audit_log', 'Parameter Change Log', 'Whether every parameter change is written with its old and new value to the event log.', 'dis_en', d=1, sec=5),
    E('set_param_sec_levels', 'Apply Parameter Security Levels', 'Whether the security level stored with each parameter is sent to the controller.', 'no_yes', d=1, sec=5),
    PASS('level1_passcode', 'Level 1 Passcode', 'Hashed passcode of access level 1.'),
    PASS('level2_passcode', 'Level 2 Passcode', 'Hashed passcode of access level 2.'),
    PASS('level3_passcode', 'Level 3 Passcode', 'Hashed passcode of access level 3.'),
    PASS('level4_passcode', 'Level 4 Passcode', 'Hashed passcode of access level 4.'),
    PASS('level5_passcode', 'Level 5 Passcode', 'Hashed passcode of access level 5.'),
    ], rowdesc='Security', category='SY'))

TABLES.append(Table(4, 'feature_config', 1, 'Feature Configuration', [
    Screen(10, 500, 'Features and Options'),
    I('max_arms', 'Licensed Arms', 'Number of load arms the feature licence of this controller allows.', 1, 6, d=6, sec=5),
    E('blending_feature', 'Blending Option', 'Whether sequential and ratio blending are available.', 'dis_en', d=1, sec=5),
    E('additive_feature', 'Additive Injection Option', 'Whether additive injection is available.', 'dis_en', d=1, sec=5),
    E('card_reader_feature', 'Card Reader Option', 'Whether driver cards are read and checked against the driver database.', 'dis_en', d=0, sec=5),
    E('prover_feature', 'Meter Proving Option', 'Whether meter proving with a prover tank or a master meter is available.', 'dis_en', d=1, sec=5),
    E('bay_feature', 'Bay Control Option', 'Whether bay permissives and bay reports are available.', 'dis_en', d=1, sec=5),
    E('equation_feature', 'Equations Option', 'Whether user equations are evaluated.', 'dis_en', d=1, sec=5),
    E('email_feature', 'Email Notification Option', 'Whether alarms can be sent as email notifications.', 'dis_en', d=0, sec=5),
    E('vapour_feature', 'Vapour Recovery Option', 'Whether the vapour recovery interlock is available.', 'dis_en', d=1, sec=5),
    T('feature_key', 'Feature Licence Key', 'Licence key that unlocks the options of this controller.', 16, '', sec=5),
    ], rowdesc='Features', category='SY'))


def alarm(name, disp, help, d=6):
    return E(name, disp, help, 'alarm_action', d=d, sec=4)


TABLES.append(Table(5, 'alarm_config', 1, 'Alarm Configuration', [
    Screen(12, 600, 'Alarm Actions'),
    E('clr_able_alarm', 'Alarm Clearing', 'Where alarms may be cleared: only in program mode, at the keypad, or at the keypad and by the host.', 'alarm_clear', d=2, sec=4),
    E('powerfail_alarm', 'Power Fail Alarm', 'What the controller does when it starts again after a power failure during loading.', 'powerfail_act', d=1, sec=4),
    E('prog_error_alarm', 'Program Error Alarm', 'What the controller does when it finds an inconsistent parameter after leaving program mode.', 'powerfail_act', d=2, sec=4),
    alarm('addPak1_powerfail', 'Additive Module 1 Power Fail', 'Actions taken when additive control module 1 loses power.'),
    alarm('addPak2_powerfail', 'Additive Module 2 Power Fail', 'Actions taken when additive control module 2 loses power.'),
    alarm('addPak1_diagnostic', 'Additive Module 1 Diagnostic', 'Actions taken when additive control module 1 reports a diagnostic fault.'),
    alarm('addPak2_diagnostic', 'Additive Module 2 Diagnostic', 'Actions taken when additive control module 2 reports a diagnostic fault.'),
    alarm('aicb1_autodetect', 'Additive Board 1 Not Detected', 'Actions taken when additive interface board 1 is not found at start-up.'),
    alarm('aicb2_autodetect', 'Additive Board 2 Not Detected', 'Actions taken when additive interface board 2 is not found at start-up.'),
    alarm('aicb1_comm_failed', 'Additive Board 1 Comm Failure', 'Actions taken when communication with additive interface board 1 fails.'),
    alarm('aicb2_comm_failed', 'Additive Board 2 Comm Failure', 'Actions taken when communication with additive interface board 2 fails.'),
    alarm('bayA_excess_arms', 'Bay Excess Arms Active', 'Actions taken when more arms of a bay are active than the bay allows.'),
    alarm('bayB_excess_arms', 'Bay B Excess Arms Active', 'Actions taken when more arms of bay B are active than the bay allows.'),
    alarm('prd_mtr_dig_sol_counts', 'Product Valve Flow Fault', 'Actions taken when a product meter counts pulses while its digital valve is closed.'),
    alarm('inj_mtr_dig_sol_counts', 'Injector Solenoid Flow Fault', 'Actions taken when an injector meter counts pulses while its solenoid is closed.'),
    alarm('overrun_alarm', 'Batch Overrun', 'Actions taken when a batch exceeds its preset by more than the overrun limit.', d=7),
    alarm('low_flow_alarm', 'Low Flow Rate', 'Actions taken when the flow rate stays below the minimum flow rate of the meter.'),
    alarm('high_flow_alarm', 'High Flow Rate', 'Actions taken when the flow rate exceeds the maximum flow rate of the meter.'),
    alarm('no_flow_alarm', 'No Flow', 'Actions taken when the valve is open and no flow is measured within the no flow timeout.'),
    alarm('unauth_flow_alarm', 'Unauthorised Flow', 'Actions taken when flow is measured without an active batch.', d=7),
    alarm('valve_fault_alarm', 'Valve Fault', 'Actions taken when the control valve does not reach the requested flow rate.'),
    alarm('valve_close_alarm', 'Valve Closure Fault', 'Actions taken when flow continues after the valve was commanded to close.', d=7),
    alarm('temp_probe_alarm', 'Temperature Probe Fault', 'Actions taken when a temperature probe reading is missing or out of range.'),
    alarm('dens_fault_alarm', 'Densitometer Fault', 'Actions taken when a densitometer signal is missing or out of range.'),
    alarm('pressure_alarm', 'Pressure Transmitter Fault', 'Actions taken when a pressure transmitter reading is missing or out of range.'),
    alarm('permissive_alarm', 'Arm Permissive Lost', 'Actions taken when an arm permissive is lost during loading.'),
    alarm('ground_alarm', 'Ground Verification Lost', 'Actions taken when ground verification of the vehicle is lost.'),
    alarm('overfill_alarm', 'Overfill Detected', 'Actions taken when the overfill detection unit trips.', d=7),
    alarm('dual_pulse_alarm', 'Dual Pulse Error', 'Actions taken when the two pulse channels of a meter disagree by more than the pulse error limit.'),
    alarm('meter_factor_alarm', 'Meter Factor Deviation', 'Actions taken when a new meter factor differs from the previous one by more than the allowed deviation.'),
    alarm('additive_vol_alarm', 'Additive Volume Error', 'Actions taken when an injected additive volume is outside its tolerance.'),
    alarm('additive_feedback_alarm', 'Additive Feedback Missing', 'Actions taken when an additive injector gives no feedback after a cycle.'),
    alarm('blend_ratio_alarm', 'Blend Ratio Out of Tolerance', 'Actions taken when a blend component deviates from its recipe percentage.'),
    alarm('card_reader_alarm', 'Card Reader Fault', 'Actions taken when the card reader does not answer.', d=2),
    alarm('comm_fail_alarm', 'Host Communication Failure', 'Actions taken when the host stops polling the controller.', d=2),
    alarm('printer_alarm', 'Printer Fault', 'Actions taken when the ticket printer is off line or out of paper.', d=3),
    alarm('archive_full_alarm', 'Transaction Archive Full', 'Actions taken when the transaction archive is full.', d=2),
    alarm('clock_fail_alarm', 'Clock Failure', 'Actions taken when the real time clock has lost its time.', d=2),
    alarm('memory_alarm', 'Memory Check Failure', 'Actions taken when the memory check at start-up fails.', d=6),
    alarm('low_battery_alarm', 'Low Backup Battery', 'Actions taken when the backup battery of the memory is low.', d=3),
    alarm('estop_alarm', 'Emergency Stop', 'Actions taken when an emergency stop input opens.', d=6),
    alarm('bay_perm_alarm', 'Bay Permissive Lost', 'Actions taken when a bay permissive is lost during loading.'),
    alarm('flush_alarm', 'Flush Volume Not Reached', 'Actions taken when a blend ends before the flush volume was delivered.'),
    alarm('pump_fail_alarm', 'Pump Failure', 'Actions taken when the pump running feedback does not arrive after the pump was started.'),
    alarm('inj_low_level_alarm', 'Additive Tank Low Level', 'Actions taken when the additive tank low level switch trips.', d=3),
    alarm('prover_alarm', 'Proving Error', 'Actions taken when a prove run does not meet its repeatability limit.', d=2),
    alarm('temp_range_alarm', 'Product Temperature Out of Range', 'Actions taken when a product temperature is outside its limits.'),
    alarm('dens_range_alarm', 'Product Density Out of Range', 'Actions taken when a product density is outside its limits.'),
    alarm('batch_timeout_alarm', 'Batch Timeout', 'Actions taken when an authorised batch is not started within the batch inactivity timeout.', d=0),
    alarm('host_reject_alarm', 'Load Refused by Host', 'Actions taken when the host refuses to authorise a load.', d=0),
    alarm('card_invalid_alarm', 'Invalid Card', 'Actions taken when a card is presented that is not in the driver database.', d=0),
    alarm('pin_invalid_alarm', 'Wrong PIN', 'Actions taken when a driver enters a wrong PIN.', d=0),
    alarm('prompt_invalid_alarm', 'Invalid Prompt Answer', 'Actions taken when the answer to a driver prompt fails its validation.', d=0),
    alarm('split_link_alarm', 'Remote Link Failure', 'Actions taken when the display head or a remote board stops answering.', d=6),
    alarm('analog_fault_alarm', 'Analog Signal Fault', 'Actions taken when an analog input is outside its signal range.'),
    alarm('pulse_freq_alarm', 'Pulse Frequency Too High', 'Actions taken when meter pulses arrive faster than the maximum pulse frequency.'),
    alarm('deadman_alarm', 'Deadman Timeout', 'Actions taken when the deadman switch is not confirmed in time.'),
    alarm('vapour_alarm', 'Vapour Recovery Fault', 'Actions taken when the vapour recovery interlock is lost during loading.'),
    alarm('stow_alarm', 'Arm Not Stowed', 'Actions taken when a transaction ends and the arm stowed switch does not confirm the parked arm.', d=2),
    alarm('swing_alarm', 'Swing Arm Position Fault', 'Actions taken when a swing arm leaves its loading position during flow.'),
    alarm('hatch_alarm', 'Hatch Position Fault', 'Actions taken when the hatch switch does not confirm the loading position.'),
    alarm('mass_meter_alarm', 'Mass Meter Fault', 'Actions taken when a mass meter reports an internal fault.'),
    alarm('vcf_range_alarm', 'Volume Correction Out of Range', 'Actions taken when the temperature or density lies outside the range of the volume correction table.'),
    alarm('blend_comp_alarm', 'Blend Component Missing', 'Actions taken when a blend component does not flow when it should.'),
    alarm('seal_broken_alarm', 'Seal Switch Opened', 'Actions taken when the weights and measures seal switch is opened.', d=2),
    alarm('config_changed_alarm', 'Configuration Changed', 'Actions taken when parameters were changed in program mode.', d=0),
    alarm('supply_low_alarm', 'Supply Voltage Low', 'Actions taken when the supply voltage of the controller is low.', d=2),
    alarm('inj_comm_alarm', 'Smart Injector Comm Failure', 'Actions taken when a smart injector on the serial link stops answering.'),
    alarm('inj_no_pulse_alarm', 'Injector No Pulses', 'Actions taken when an injector meter gives no pulses during an injection.'),
    alarm('inj_excess_alarm', 'Injector Excess Volume', 'Actions taken when an injector delivers more than its target volume.'),
    alarm('proving_due_alarm', 'Proving Due', 'Actions taken when a meter has not been proved within the proving reminder interval.', d=0),
    alarm('maint_due_alarm', 'Maintenance Due', 'Actions taken when the maintenance reminder interval has passed.', d=0),
    alarm('bay_estop_alarm', 'Bay Emergency Stop', 'Actions taken when the emergency stop of a bay is pressed.', d=6),
    alarm('pump_run_alarm', 'Pump Running Without Batch', 'Actions taken when the pump feedback reports a running pump while no batch is active.', d=2),
    alarm('equation_alarm', 'Equation Error', 'Actions taken when a user equation cannot be evaluated.', d=2),
    ], rowdesc='Alarms', category='SY'))

TABLES.append(Table(6, 'user_alarm_config', 10, 'User Alarms', [
    Screen(13, 680, 'User Alarms'),
    E('user_alarm_x_config', 'User Alarm Actions', 'Actions taken when this user alarm is set by an equation or an input.', 'alarm_action', d=1, sec=3),
    I('user_alarm_x_delay', 'Alarm Delay', 'Time the cause of this user alarm must last before the alarm is raised.', 0, 999, d=0, sec=3, units='s'),
    T('user_alarm_x_message', 'User Alarm Message', 'Text shown on the display and printed in the alarm log when this user alarm is raised.',
      20, lambda r: 'USER ALARM %d' % (r + 1), sec=2),
    E('user_alarm_x_latch', 'Latching Alarm', 'Whether the alarm stays raised after its cause has gone until it is cleared.', 'no_yes', d=1, sec=3),
    ], rowdesc='User Alarm', category='SY', key_param='User Alarm'))

TABLES.append(Table(7, 'comm_config', 1, 'Communications', [
    Screen(14, 700, 'Communications'),
    E('com_lnk_prog', 'Comm Link Programming', 'What a host may do over the communication links: only clear alarms, read parameters, or also program parameters and security.', 'com_lnk_prog', d=3, sec=5),
    E('host_control', 'Host Control Mode', 'Whether the arms are controlled locally, by the host, or by the host with a fall back to local control when the host fails.', 'host_ctrl', d=0, sec=4),
    I('host_timeout', 'Host Timeout', 'Time without a poll from the host after which the host communication failure alarm is raised; 0 disables the check.', 0, 999, d=30, sec=3, units='s'),
    I('comm_addr', 'Communications Address', 'Address of this controller on a shared host link.', 1, 99, d=1, sec=4),
    T('host_name', 'Network Host Name', 'Name under which the controller announces itself on the network.', 16, 'TK4-01', sec=4),
    E('ip_mode', 'IP Address Mode', 'Whether the network address is fixed or obtained from a DHCP server.', 'ip_mode', d=0, sec=4),
    IP('ip_addr', 'IP Address', 'Network address of the controller.', '192.168.0.1'),
    IP('netmask', 'Subnet Mask', 'Subnet mask of the controller network.', '255.255.255.0'),
    IP('gateway', 'Default Gateway', 'Address of the router through which the controller reaches other networks.', '192.168.0.254'),
    IP('dns_server', 'DNS Server', 'Address of the name server used to resolve the mail and time server names.', '0.0.0.0'),
    I('host_tcp_port', 'Host TCP Port', 'TCP port on which the controller answers host commands.', 1, 65535, d=7734, sec=4),
    I('tcp_keepalive', 'TCP Keep Alive Interval', 'Interval of keep alive messages on idle host connections; 0 disables them.', 0, 3600, d=60, sec=4, units='s'),
    E('printer_type', 'Ticket Printer Connection', 'How the ticket printer is connected to the controller.', 'printer_type', d=1, sec=3),
    T('network_printer', 'Network Printer Address', 'Network address of the ticket printer when it is connected over the network.', 15, '0.0.0.0', sec=3),
    E('ftp_access', 'File Server Access', 'Access that the file server of the controller grants over the network.', 'ftp_access', d=2, sec=5),
    T('time_server', 'Time Server Address', 'Network address of the time server that sets the controller clock; empty disables time synchronisation.', 15, '', sec=4),
    I('time_sync_interval', 'Time Synchronisation Interval', 'Interval at which the clock is synchronised with the time server.', 1, 1440, d=60, sec=4, units='min'),
    E('host_time_sync', 'Clock Set by Host', 'Whether the host may set the controller clock.', 'no_yes', d=1, sec=4),
    E('host_msg_log', 'Log Host Messages', 'Whether host commands that change parameters are written to the event log.', 'no_yes', d=1, sec=4),
    E('web_status', 'Web Status Page', 'Whether the controller serves a read-only status page over the network.', 'dis_en', d=0, sec=4),
    I('ftp_timeout', 'File Server Timeout', 'Time after which an idle file server session is closed.', 10, 3600, d=300, sec=4, units='s'),
    T('email_server', 'Mail Server Name', 'Name or address of the mail server used for alarm notifications.', 40, '', sec=4),
    T('email_from', 'Mail Sender Address', 'Sender address of alarm notification emails.', 40, '', sec=4),
    T('email_to', 'Mail Recipient Address', 'Recipient address of alarm notification emails.', 40, '', sec=4),
    ], rowdesc='Communications', category='SY'))


def prompt_cols():
    cols = [
        E('prompt_mode', 'Prompt Mode', 'When the driver prompts are shown during a transaction.', 'prompt_mode', d=0, sec=3),
        I('prompts_in_use', 'Number of Prompts', 'Number of driver prompts shown, from the first prompt on.', 0, 5, d=0, sec=3),
        I('prompt_timeout', 'Prompt Timeout', 'Time the driver has to answer a prompt before the transaction is cancelled.', 0, 999, d=60, sec=3, units='s'),
        E('prompt_valid', 'Prompt Validation', 'How the answers to driver prompts are validated.', 'prompt_valid', d=0, sec=3),
    ]
    texts = ['ENTER VEHICLE NO', 'ENTER ORDER NO', 'ENTER COMPARTMENT', 'ENTER DRIVER PIN', 'SEAL NUMBER']
    inputs = [1, 0, 0, 2, 0]
    lengths = [10, 8, 2, 4, 8]
    for k in range(1, 6):
        cols += [
            T('prompt_msg_%d' % k, 'Prompt %d Message' % k, 'Text of driver prompt %d shown on the display.' % k, 20, texts[k - 1], sec=2),
            E('prompt_input_type_%d' % k, 'Prompt %d Input Type' % k, 'Kind of answer that driver prompt %d accepts.' % k, 'prompt_input', d=inputs[k - 1], sec=3),
            I('prompt_length_%d' % k, 'Prompt %d Input Length' % k, 'Largest number of characters of the answer to driver prompt %d.' % k, 1, 20, d=lengths[k - 1], sec=3),
        ]
    return cols


TABLES.append(Table(8, 'prompt_config', 1, 'Driver Prompts', [
    Screen(15, 750, 'Driver Prompts')] + prompt_cols(), rowdesc='Prompts', category='SY'))

TABLES.append(Table(9, 'serial_port_config', 4, 'Serial Ports', [
    Screen(16, 800, 'Serial Ports'),
    E('comm_protocol', 'Port Protocol', 'Use of this serial port and the protocol it speaks.', 'comm_protocol', d=lambda r: [2, 3, 4, 0][r], sec=4),
    E('baud_rate', 'Baud Rate', 'Transmission speed of this serial port.', 'baud', d=lambda r: [5, 3, 3, 3][r], sec=4),
    E('data_parity', 'Data Bits and Parity', 'Number of data bits, parity and stop bits of this serial port.', 'data_parity', d=3, sec=4),
    E('port_mode', 'Electrical Interface', 'Electrical interface of this serial port.', 'port_mode', d=lambda r: [0, 0, 1, 1][r], sec=4),
    E('handshake', 'Handshake', 'Flow control used on this serial port.', 'handshake', d=0, sec=4),
    I('resp_delay', 'Response Delay', 'Time the controller waits before it answers on this port, for slow line drivers.', 0, 999, d=0, sec=4, units='ms'),
    I('port_address', 'Port Address', 'Address of the controller on a multi-drop line connected to this port.', 1, 99, d=1, sec=4),
    I('link_timeout', 'Link Timeout', 'Time without a message on this port after which the device on it is reported missing; 0 disables the check.', 0, 999, d=0, sec=4, units='s'),
    I('char_timeout', 'Character Timeout', 'Largest gap between two characters of one message on this port.', 10, 9999, d=100, sec=4, units='ms'),
    ], rowdesc='Serial Port', category='SY', key_param='Serial Port'))
