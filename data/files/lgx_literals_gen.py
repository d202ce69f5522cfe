#!/usr/bin/env python3
"""Writes lgx_literals.txt: the previous generation's 4575 literal texts, one per line,
in the controller's order from its ready message to "LAST LITERAL".

The texts the current default database still carries are taken from its SQL sources
(data/default_tk4/10_literals_*.sql), so that importing an old translation finds them;
the prompts and messages the old controller showed around them are built here.
Run from anywhere: python3 data/files/lgx_literals_gen.py
"""
import glob
import os
import re

COUNT = 4575
# Database texts the old list never had: screens named after one supplier's instrument.
LEFT_OUT = {24, 25, 27}
HERE = os.path.dirname(os.path.abspath(__file__))
SQL = os.path.join(HERE, '..', 'default_tk4')

ARMS = 6
METERS = 6
PRODUCTS = 12
RECIPES = 50
INJECTORS = 24
BAYS = 2


def database_texts():
    row = re.compile(r"^\s*\((\d+), '((?:[^']|'')*)', '((?:[^']|'')*)'", re.M)
    texts = []
    for path in sorted(glob.glob(os.path.join(SQL, '10_literals_*.sql'))):
        with open(path, encoding='utf-8') as f:
            for m in row.finditer(f.read()):
                text = m.group(3).replace("''", "'")
                if text and int(m.group(1)) not in LEFT_OUT:
                    texts.append((int(m.group(1)), m.group(2), text))
    texts.sort()
    return texts


STARTUP = [
    'Ready', 'Please Wait...', 'Initializing', 'Self Test', 'Self Test Passed', 'Self Test Failed',
    'Memory Check', 'Configuration Check', 'Restoring Configuration', 'Power Up', 'Power Fail',
    'Watchdog Reset', 'Firmware Revision', 'Firmware Update in Progress', 'Do Not Remove Power',
    'Update Complete', 'Restarting...', 'Standby', 'Out of Service', 'Unit Offline', 'Unit Online',
]

KEYPAD = [
    'Program Mode', 'Enter Password', 'Invalid Password', 'Access Denied', 'Access Granted',
    'Security Level', 'Exit Program Mode?', 'Save Changes?', 'Changes Saved', 'Changes Discarded',
    'Press ENTER to Accept', 'Press CLEAR to Cancel', 'Value Out of Range', 'Value Not Valid',
    'Entry Required', 'Yes/No', 'Next', 'Previous', 'Menu', 'Main Menu', 'Select Item', 'Edit Value',
    'Enter Date (MM/DD/YY)', 'Enter Time (HH:MM)', 'Date', 'Time', 'Clock Set', 'Date Set',
    'Scroll Up', 'Scroll Down', 'Page Up', 'Page Down', 'Help', 'No Help Available',
]

DRIVER = [
    'Enter Driver Number', 'Enter PIN', 'Invalid PIN', 'PIN Locked Out', 'Enter Vehicle Number',
    'Enter Trailer Number', 'Enter Order Number', 'Enter Customer Number', 'Enter Account Number',
    'Enter Carrier Number', 'Enter Seal Number', 'Enter Compartment', 'Compartment Not Valid',
    'Enter Preset Volume', 'Preset Too Large', 'Preset Too Small', 'Select Product', 'Select Recipe',
    'Recipe Not Allowed', 'Product Not Authorized', 'Insert Card', 'Remove Card', 'Card Not Valid',
    'Card Expired', 'Card Locked Out', 'Driver Not Authorized', 'Vehicle Not Authorized',
    'Press START to Load', 'Press STOP to End', 'Press SET to Continue', 'Load Another Compartment?',
    'Transaction Complete', 'Transaction Cancelled', 'Printing Bill of Lading', 'Take Your Ticket',
    'Thank You', 'Have a Safe Trip', 'Connect Ground', 'Connect Overfill Sensor', 'Connect Vapor Hose',
    'Deadman Released', 'Hold Deadman', 'Waiting for Permissive', 'Waiting for Host Authorization',
    'Host Authorization Refused', 'Host Not Responding', 'Order Not Found', 'Order Complete',
    'Order Partly Loaded', 'Enter Prompt Response', 'Response Not Valid', 'Bay Assigned',
    'Wrong Bay', 'Wrong Arm', 'Arm In Use', 'Arm Not Available', 'No Arms Available',
]

LOADING = [
    'Loading', 'Loading in Progress', 'Low Flow Start', 'High Flow', 'Second High Flow', 'Low Flow Stop',
    'Batch Done', 'Batch Stopped', 'Batch Paused', 'Batch Resumed', 'Preset', 'Delivered', 'Remaining',
    'Gross Volume', 'Net Volume', 'Mass', 'Flow Rate', 'Temperature', 'Pressure', 'Density',
    'Meter Factor', 'Valve Open', 'Valve Closed', 'Pump Running', 'Pump Stopped', 'Start Pump',
    'Stop Pump', 'Blend Ratio', 'Blend Tolerance', 'Additive Injected', 'Additive Volume',
]

ALARMS = [
    'Low Flow', 'High Flow', 'Overrun', 'Zero Flow', 'No Flow', 'Unauthorized Flow', 'Leaking Valve',
    'Valve Fault', 'Pulse Security', 'Pulse Error', 'Temperature Probe Failure', 'Temperature Out of Range',
    'Pressure Transmitter Failure', 'Density Out of Range', 'Blend Low', 'Blend High',
    'Ratio Out of Tolerance', 'Permissive 1 Lost', 'Permissive 2 Lost', 'Ground Lost',
    'Overfill Detected', 'Deadman Timeout', 'Pump Failure', 'Additive Low', 'Additive High',
    'Additive No Pulses', 'Additive Feedback Failure', 'Meter Fault', 'Batch Timeout', 'Preset Exceeded',
    'Communication Failure', 'Alarm Cleared', 'Alarm Reset', 'Alarm Acknowledged',
]

IO = [
    'Digital Input', 'Digital Output', 'Pulse Input', 'Pulse Output', 'Analog Input', 'Analog Output',
]


def numbered(prefix, count, items):
    return ['%s %d %s' % (prefix, n, item) for n in range(1, count + 1) for item in items]


def build():
    texts = []
    texts += STARTUP + KEYPAD + DRIVER
    # The database's own texts in its order: screens, names, choices, help.
    texts += [t for _, _, t in database_texts()]
    texts += LOADING
    texts += numbered('Arm', ARMS, ALARMS + LOADING)
    texts += numbered('Meter', METERS, ALARMS[:17])
    texts += numbered('Bay', BAYS, ['Permissive 1 Lost', 'Permissive 2 Lost', 'Closed', 'Open', 'Emergency Stop'])
    texts += numbered('Additive', INJECTORS, ['Low', 'High', 'No Pulses', 'Feedback Failure', 'Selected',
                                              'Volume', 'Solenoid Fault', 'Pump Fault'])
    texts += numbered('Recipe', RECIPES, ['Selected', 'Not Allowed', 'Blend Error', 'Not Configured'])
    texts += numbered('Product', PRODUCTS, ['Selected', 'Not Authorized', 'Low Inventory', 'Out of Service'])
    for kind in IO:
        texts += ['%s %d' % (kind, n) for n in range(1, 61)]
        texts += ['%s %d Fault' % (kind, n) for n in range(1, 61)]
    texts += ['User Alarm %d' % n for n in range(1, 101)]
    texts += ['Timer %d Expired' % n for n in range(1, 17)]
    texts += ['Arm %d Meter %d %s' % (a, m, item) for a in range(1, ARMS + 1) for m in range(1, 5)
              for item in ALARMS[:20]]
    texts += ['Host Message %d' % n for n in range(1, 200)]

    seen, unique = set(), []
    for t in texts:
        if '\n' in t or '\r' in t:
            raise SystemExit('a text holds a line break: %r' % t)
        if t.lower() not in seen:
            seen.add(t.lower())
            unique.append(t)
    if len(unique) < COUNT - 1:
        raise SystemExit('only %d texts, %d needed' % (len(unique), COUNT - 1))
    return unique[:COUNT - 1] + ['LAST LITERAL']


def main():
    texts = build()
    assert len(texts) == COUNT and texts[0] == 'Ready' and texts[-1] == 'LAST LITERAL'
    with open(os.path.join(HERE, 'lgx_literals.txt'), 'w', encoding='utf-8', newline='\n') as f:
        f.write('\n'.join(texts) + '\n')


if __name__ == '__main__':
    main()
