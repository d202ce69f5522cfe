"""Enumerated choices of the default configuration.

Each group is a list of texts; the stored value of a choice is its position
(0, 1, 2 ...), because the editor stores the index of the selected entry.
Groups listed in BITMASK are bit sets: entry i stands for bit i.
"""

ENUMS = {}
BITMASK = set()


def enum(key, *texts):
    assert key not in ENUMS, key
    ENUMS[key] = list(texts)
    return key


def bits(key, *texts):
    enum(key, *texts)
    BITMASK.add(key)
    return key


# --- general -------------------------------------------------------------
enum('no_yes', 'No', 'Yes')
enum('dis_en', 'Disabled', 'Enabled')
enum('off_on', 'Off', 'On')
enum('in_use', 'Not Used', 'Used')
enum('lang', 'English', 'German', 'Spanish', 'User Language')
enum('date_style', 'MM/DD/YY', 'DD/MM/YY', 'YY/MM/DD', 'DD.MM.YYYY', 'YYYY-MM-DD')
enum('time_style', '24 Hour (HH:MM:SS)', '12 Hour (HH:MM:SS AM/PM)')
enum('dec_sep', 'Decimal Point (1234.5)', 'Decimal Comma (1234,5)')
enum('vol_units', 'Litres', 'Cubic Metres', 'US Gallons', 'Imperial Gallons', 'Barrels', 'Decalitres')
enum('flow_units', 'Units per Minute', 'Units per Hour')
enum('flow_desc', 'L/min', 'm3/h', 'GPM', 'IGPM', 'BPH', 'dal/min')
enum('temp_units', 'Degrees Celsius', 'Degrees Fahrenheit')
enum('dens_units', 'API Gravity', 'Relative Density', 'kg/m3', 'lb/ft3')
enum('press_units', 'kPa', 'bar', 'psi')
enum('mass_units', 'Kilograms', 'Metric Tonnes', 'Pounds', 'Short Tons')
enum('vol_resolution', 'Whole Units', 'Tenths', 'Hundredths')
enum('pulse_mode', 'Single Pulse', 'Dual Pulse - Monitor Only', 'Dual Pulse - Alarm on Error',
     'Dual Pulse - Correcting')
enum('xmit_integrity', 'Not Checked', 'Check Transmitter Loop', 'Check Loop and Range')
enum('backlight', 'Always On', 'Off After Timeout', 'Dim After Timeout')
enum('batch_vol_type', 'Indicated Volume (IV)', 'Gross Volume (GV)', 'Gross at Standard Temp (GST)',
     'Gross at Standard Temp & Pressure (GSV)', 'Mass')
enum('ticket_mode', 'No Ticket', 'Print at End of Batch', 'Print at End of Transaction',
     'Print Batch and Transaction')
enum('archive_mode', 'Overwrite Oldest', 'Stop When Full')
enum('load_auth', 'Local Authorisation', 'Host Authorisation', 'Card Authorisation',
     'Card and Host Authorisation')
enum('sec_input_func', 'Not Used', 'Program Mode Key Switch', 'Weights & Measures Seal Switch',
     'Access Level Input')
enum('sec_level', 'Level 1', 'Level 2', 'Level 3', 'Level 4', 'Level 5')
enum('max_arms', 'One Arm', 'Two Arms', 'Three Arms', 'Four Arms', 'Five Arms', 'Six Arms')

# --- load arm layout -----------------------------------------------------
enum('arm_code', 'Straight Product', 'Sequential Blending', 'Inline Ratio Blending',
     'Wild Stream Blending', 'Sequential Blending with Flush', 'Ratio and Sequential Blending',
     'Side Stream Blending')
enum('prd_count', '0 Products', '1 Product', '2 Products', '3 Products', '4 Products',
     '5 Products', '6 Products')
enum('arm_count', 'No Arms', '1 Arm', '2 Arms', '3 Arms', '4 Arms', '5 Arms', '6 Arms')

# --- alarms --------------------------------------------------------------
bits('alarm_action', 'Allow Clearing in Run or Ready Mode', 'Energize Alarm Relay 1',
     'Energize Alarm Relay 2', 'Send Notification Email', 'Allow Flow to Continue')
enum('alarm_clear', 'Clear Only in Program Mode', 'Clear from Keypad', 'Clear from Keypad or Host')
enum('powerfail_act', 'Alarm Not Raised', 'Raise Alarm', 'Raise Alarm and Stop Loading')

# --- communications ------------------------------------------------------
enum('comm_protocol', 'Not Used', 'Host - Terminal Framing', 'Host - Minicomputer Framing',
     'Report Printer', 'Card Reader', 'Additive Injector Link', 'Remote Display',
     'Register Map Slave (ASCII)', 'Register Map Slave (RTU)', 'Shared Ticket Printer',
     'Vapour Recovery Unit')
enum('baud', '1200', '2400', '4800', '9600', '19200', '38400', '57600', '115200')
enum('data_parity', '7 Bits None', '7 Bits Odd', '7 Bits Even', '8 Bits None', '8 Bits Odd',
     '8 Bits Even', '8 Bits None (2 stop bits)')
enum('port_mode', 'RS-232', 'RS-485 Two Wire', 'RS-485 Four Wire')
enum('handshake', 'None', 'RTS/CTS', 'XON/XOFF')
enum('com_lnk_prog', 'Alarm Clear Only', 'Read Parameters Only', 'Program Parameters',
     'Program Parameters and Security')
enum('host_ctrl', 'Local Control', 'Host Control', 'Host Control with Local Fallback')
enum('ip_mode', 'Static Address', 'Address from DHCP Server')
enum('printer_type', 'No Printer', 'Serial Printer', 'Network Printer')
enum('ftp_access', 'No File Server', 'Read Only', 'Read and Write')

# --- prompts -------------------------------------------------------------
enum('prompt_mode', 'No Prompts', 'Prompt Before Card', 'Prompt After Card', 'Prompt Before Each Batch')
enum('prompt_input', 'Numeric', 'Alphanumeric', 'Numeric Hidden (PIN)', 'Yes/No Answer')
enum('prompt_valid', 'Not Validated', 'Validated Locally', 'Validated by Host', 'Validated by Card Data')

# --- arms ----------------------------------------------------------------
enum('permissive_type', 'Not Used', 'Contact Closed = OK', 'Contact Open = OK',
     'Pulsed Signal = OK', 'Ground Verification Unit', 'Overfill Detection Unit')
enum('permissive_start', 'Check Before Start Only', 'Check Continuously During Flow',
     'Check Before Start and Stop Flow on Loss')
enum('bay_assign', 'No Bay', 'Bay A', 'Bay B', 'Bay A and Bay B')
enum('swing_mode', 'Not Used', 'Swing Arm - Side 1 Only', 'Swing Arm - Side 2 Only',
     'Swing Arm - Both Sides')
enum('arm_type', 'Top Loading', 'Bottom Loading', 'Rail Loading', 'Marine Loading', 'Unloading')
enum('flow_ctrl', 'Two Stage On/Off Valve', 'Digital Control Valve', 'Analog Control Valve',
     'Pump Only')
enum('vapour', 'Not Used', 'Vapour Recovery Permissive', 'Vapour Recovery with Pressure Check')
enum('preset_mode', 'Preset Volume', 'Preset Mass', 'Fill to Maximum')
enum('pump_ctrl', 'No Pump Control', 'Pump Start at Batch Start', 'Pump Start at Flow Request')
bits('additive_mask', *['Additive %d' % i for i in range(1, 25)])

# --- meters --------------------------------------------------------------
enum('valve_type', 'Digital Two Solenoid (Normally Closed)', 'Digital Two Solenoid (Normally Open)',
     'Analog 4-20 mA Valve', 'Single Solenoid On/Off', 'Pump Speed Control')
enum('meter_tech', 'Positive Displacement', 'Turbine', 'Direct Mass Flow', 'Ultrasonic')
enum('pulse_input', *(['Not Assigned'] + ['Pulse Input %d' % i for i in range(1, 13)]))
enum('dens_source', 'Product Reference Density', 'Densitometer on This Meter',
     'Densitometer on Another Meter', 'Host Supplied Density')
enum('densitometer', 'None', 'Vibrating Tube', 'Vibrating Spool', 'Vibrating Fork', 'Other Frequency Output')
enum('temp_probe', 'No Probe', 'Platinum RTD (100 Ohm, 3 Wire)', 'Platinum RTD (100 Ohm, 4 Wire)',
     '4-20 mA Transmitter')
enum('linearize', 'Single Meter Factor', 'Linearised by Flow Rate')
enum('mf_alarm', 'No Deviation Check', 'Alarm on Deviation', 'Alarm and Refuse Factor')
enum('ana_input', 'Not Assigned', 'Analog Input 1', 'Analog Input 2', 'Analog Input 3',
     'Analog Input 4', 'Analog Input 5', 'Analog Input 6')

# --- products ------------------------------------------------------------
enum('api_table', 'NA', 'Crude Oils (A)', 'Refined Products (B)', 'Thermal Expansion Coefficient (C)',
     'Lubricating Oils (D)', 'Light Hydrocarbons (E)', 'Refined Products - Metric (B)',
     'Aviation Gasolines (B)', 'Crude Oils - Relative Density (A)', 'Refined Products - Relative Density (B)',
     'Lubricating Oils - Relative Density (D)', 'Crude Oils - Metric (A)', 'Lubricating Oils - Metric (D)',
     'Biodiesel Blends (B)', 'Ethanol Blends', 'Ethanol - Denatured', 'Methanol', 'Butadiene',
     'Asphalt and Bitumen', 'Thermal Expansion Coefficient - Metric (C)')
enum('hazard_class', 'Not Classified', 'Class 1 - Explosives', 'Class 2 - Gases',
     'Class 3 - Flammable Liquids', 'Class 4 - Flammable Solids', 'Class 5 - Oxidisers',
     'Class 6 - Toxic Substances', 'Class 7 - Radioactive', 'Class 8 - Corrosives',
     'Class 9 - Miscellaneous')
enum('product_group', 'Gasoline', 'Diesel', 'Kerosene / Jet', 'Ethanol', 'Biodiesel', 'Additive',
     'Fuel Oil', 'LPG', 'Chemical', 'Other')
enum('temp_comp', 'No Temperature Compensation', 'Compensate to Reference Temperature')
enum('press_comp', 'No Pressure Compensation', 'Compensate for Line Pressure')
enum('ref_temp', '15 Degrees C', '20 Degrees C', '60 Degrees F')

# --- recipes -------------------------------------------------------------
enum('blend_comp', 'Not Used', 'Product 1', 'Product 2', 'Product 3', 'Product 4', 'Product 5',
     'Product 6')
enum('recipe_type', 'Straight Product', 'Sequential Blend', 'Ratio Blend', 'Side Stream Blend')
enum('inj_use', 'Not Injected', 'Injected by Volume Ratio', 'Injected per Batch Volume',
     'Injected at Batch Start')

# --- injectors -----------------------------------------------------------
enum('inj_type', 'Not Used', 'Piston Injector', 'Metered Injector with Solenoid',
     'Smart Injector (Serial Link)', 'Flow Controlled Injector')
enum('inj_pulse_mode', 'Independent Pulse Inputs', 'Shared Pulse Input', 'Serial Link Counts')
enum('inj_units', 'Millilitres', 'Litres', 'Cubic Centimetres', 'Fluid Ounces')
enum('inj_point', 'Upstream of Meter', 'Downstream of Meter', 'Into Blend Header')
bits('meter_mask', 'Meter 1', 'Meter 2', 'Meter 3', 'Meter 4', 'Meter 5', 'Meter 6', 'Downstream')
bits('product_mask', 'Product 1', 'Product 2', 'Product 3', 'Product 4', 'Product 5', 'Product 6')
enum('inj_err_reset', 'Manual Reset', 'Reset at Next Batch', 'Reset at Next Transaction')
enum('fc_ctrl', 'Proportional Valve', 'Pulse Width Solenoid', 'Variable Speed Pump')

# --- inputs and outputs --------------------------------------------------
enum('pulse_in_func', 'Not Used', 'Product Meter', 'Injector Meter', 'Densitometer Frequency',
     'Dual Pulse Channel B', 'Prover Detector Switch')
enum('pulse_arm', 'Not Assigned', 'Arm 1', 'Arm 2', 'Arm 3', 'Arm 4', 'Arm 5', 'Arm 6')
enum('pulse_mtr', 'Not Assigned', 'Meter 1', 'Meter 2', 'Meter 3', 'Meter 4', 'Meter 5', 'Meter 6')
enum('pulse_out_func', 'Not Used', 'Volume Pulse Retransmission', 'Mass Pulse Retransmission',
     'Injector Pace Pulse', 'Flow Rate Frequency')
enum('edge', 'Rising Edge', 'Falling Edge', 'Both Edges')
enum('dig_in_func', *[
    'Not Used', 'Arm Permissive 1', 'Arm Permissive 2', 'Arm Permissive 3', 'Arm Permissive 4',
    'Emergency Stop', 'Stop Batch', 'Start Batch', 'Remote Reset', 'Alarm Acknowledge',
    'Ground Verification', 'Overfill Detection', 'Vapour Recovery Permissive', 'Swing Arm Side 1',
    'Swing Arm Side 2', 'Arm Stowed Switch', 'Valve Closed Limit Switch', 'Valve Open Limit Switch',
    'Pump Running Feedback', 'Injector Feedback', 'Injector Low Level', 'Flush Complete',
    'Driver Present', 'Deadman Switch', 'Hatch Open', 'Meter Proving Request',
    'Prover Detector 1', 'Prover Detector 2', 'Tank Low Level', 'Tank High Level',
    'Strainer Differential Pressure', 'Air Eliminator Float', 'Check Valve Leak',
    'Temperature Probe Fault', 'Pressure Switch', 'Security Key Switch',
    'Weights & Measures Seal', 'Card Reader Tamper', 'Door Open', 'Power Supply Fault',
    'User Alarm Trigger', 'Equation Input', 'Print Request', 'Display Test',
    'Maintenance Mode', 'Bay Permissive 1', 'Bay Permissive 2', 'Bay Emergency Stop',
    'Bay Ground Verification', 'Bay Vapour Recovery', 'Bay Fire Alarm', 'Bay Gantry Raised'])
enum('contact', 'Normally Open', 'Normally Closed')
enum('dig_out_func', *[
    'Not Used', 'Upstream Solenoid', 'Downstream Solenoid', 'Pump Start', 'Alarm Relay 1',
    'Alarm Relay 2', 'Batch Active', 'Transaction Active', 'Flow Indicator', 'Injector Solenoid',
    'Injector Pace Output', 'Flush Valve', 'Block Valve', 'Vapour Recovery Valve',
    'Green Traffic Light', 'Red Traffic Light', 'Horn', 'Arm Permissive Lamp', 'Ground OK Lamp',
    'Overfill OK Lamp', 'Equation Output', 'Bay Permissive Output', 'Bay Alarm Output',
    'Remote Printer Enable'])
enum('ana_func', 'Not Used', 'Temperature Input (RTD)', 'Temperature Input (4-20 mA)',
     'Pressure Input (4-20 mA)', 'Density Input (4-20 mA)', 'Valve Position Output (4-20 mA)',
     'Flow Rate Output (4-20 mA)', 'Equation Output (4-20 mA)')
enum('ana_range', '4-20 mA', '0-20 mA', '0-10 V', '1-5 V', 'RTD 100 Ohm')
enum('io_arm', 'All Arms', 'Arm 1', 'Arm 2', 'Arm 3', 'Arm 4', 'Arm 5', 'Arm 6')

# --- split architecture --------------------------------------------------
enum('split_mode', 'Single Enclosure', 'Remote Display Head', 'Remote I/O Enclosure',
     'Remote Display and Remote I/O')
enum('board_type', 'Not Fitted', 'Arm I/O Board', 'Bay I/O Board', 'Additive Control Board',
     'Analog I/O Board')
enum('split_link', 'RS-485 Link', 'Ethernet Link')

# --- bays ----------------------------------------------------------------
enum('rep_sel', 'No Bay Report', 'Bay Summary Report', 'Bay Detail Report')
enum('rep_res', 'Never Reset', 'Reset After Printing', 'Reset Daily at Print Time')
enum('recipe_arm', 'Not Used', 'Arm 1', 'Arm 2', 'Arm 3', 'Arm 4', 'Arm 5', 'Arm 6')

# --- run-time data -------------------------------------------------------
enum('batch_status', 'Not Started', 'Active', 'Complete', 'Stopped', 'Aborted')
enum('arm_state', 'Idle', 'Authorised', 'Loading', 'Stopped', 'Batch Complete', 'Alarm', 'Program Mode')

# --- additions -----------------------------------------------------------
enum('ratio_ctrl', 'Correct All Components', 'Correct Minor Components Only')
enum('stop_action', 'Stop Batch', 'Stop Batch and End Transaction')
enum('preset_entry', 'Driver at Keypad', 'Host', 'Card Data', 'Keypad or Host')
enum('valve_fail', 'Alarm Only', 'Reduce to Low Flow', 'Stop Batch')
enum('temp_avg', 'Flow Weighted', 'Time Weighted')
