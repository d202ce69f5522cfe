"""Stock translations of the short texts (choices, screens, tables, units).

Longer texts (help) are left empty in the language columns; a site translates
them with the translation tool into the user column.
"""

import re

# English first: the report editor shows descriptions in the first listed column.
LANGUAGES = [('english', 'English'), ('german', 'Deutsch'), ('spanish', 'Español')]

_T = """
No|Nein|No
Yes|Ja|Sí
Disabled|Deaktiviert|Desactivado
Enabled|Aktiviert|Activado
Off|Aus|Apagado
On|Ein|Encendido
Not Used|Nicht verwendet|No usado
Used|Verwendet|Usado
None|Keine|Ninguno
English|Englisch|Inglés
German|Deutsch|Alemán
Spanish|Spanisch|Español
User Language|Benutzersprache|Idioma del usuario
Litres|Liter|Litros
Cubic Metres|Kubikmeter|Metros cúbicos
US Gallons|US-Gallonen|Galones EE. UU.
Imperial Gallons|Imperiale Gallonen|Galones imperiales
Barrels|Barrel|Barriles
Decalitres|Dekaliter|Decalitros
Units per Minute|Einheiten pro Minute|Unidades por minuto
Units per Hour|Einheiten pro Stunde|Unidades por hora
Degrees Celsius|Grad Celsius|Grados Celsius
Degrees Fahrenheit|Grad Fahrenheit|Grados Fahrenheit
API Gravity|API-Dichte|Gravedad API
Relative Density|Relative Dichte|Densidad relativa
Kilograms|Kilogramm|Kilogramos
Metric Tonnes|Tonnen|Toneladas métricas
Pounds|Pfund|Libras
Short Tons|Short Tons|Toneladas cortas
Whole Units|Ganze Einheiten|Unidades enteras
Tenths|Zehntel|Décimas
Hundredths|Hundertstel|Centésimas
Single Pulse|Einfachimpuls|Pulso simple
Not Checked|Nicht geprüft|No verificado
Always On|Immer an|Siempre encendido
Off After Timeout|Aus nach Zeitablauf|Apagado tras tiempo límite
Dim After Timeout|Gedimmt nach Zeitablauf|Atenuado tras tiempo límite
Mass|Masse|Masa
No Ticket|Kein Lieferschein|Sin albarán
Overwrite Oldest|Älteste überschreiben|Sobrescribir el más antiguo
Stop When Full|Anhalten wenn voll|Detener cuando esté lleno
Local Authorisation|Lokale Freigabe|Autorización local
Host Authorisation|Freigabe durch Leitrechner|Autorización del host
Card Authorisation|Freigabe per Karte|Autorización por tarjeta
Level 1|Stufe 1|Nivel 1
Level 2|Stufe 2|Nivel 2
Level 3|Stufe 3|Nivel 3
Level 4|Stufe 4|Nivel 4
Level 5|Stufe 5|Nivel 5
Straight Product|Einzelprodukt|Producto directo
Sequential Blending|Sequenzielles Mischen|Mezcla secuencial
Inline Ratio Blending|Inline-Verhältnismischung|Mezcla en línea por proporción
Side Stream Blending|Seitenstrommischung|Mezcla por corriente lateral
Emergency Stop|Not-Aus|Parada de emergencia
Stop Batch|Charge stoppen|Detener lote
Start Batch|Charge starten|Iniciar lote
Remote Reset|Fernrücksetzung|Reinicio remoto
Alarm Acknowledge|Alarmquittierung|Reconocer alarma
Ground Verification|Erdungsüberwachung|Verificación de tierra
Overfill Detection|Überfüllsicherung|Detección de sobrellenado
Normally Open|Schließer|Normalmente abierto
Normally Closed|Öffner|Normalmente cerrado
Rising Edge|Steigende Flanke|Flanco ascendente
Falling Edge|Fallende Flanke|Flanco descendente
Both Edges|Beide Flanken|Ambos flancos
Not Assigned|Nicht zugeordnet|No asignado
All Arms|Alle Arme|Todos los brazos
Arm 1|Arm 1|Brazo 1
Arm 2|Arm 2|Brazo 2
Arm 3|Arm 3|Brazo 3
Arm 4|Arm 4|Brazo 4
Arm 5|Arm 5|Brazo 5
Arm 6|Arm 6|Brazo 6
Meter 1|Zähler 1|Medidor 1
Meter 2|Zähler 2|Medidor 2
Meter 3|Zähler 3|Medidor 3
Meter 4|Zähler 4|Medidor 4
Meter 5|Zähler 5|Medidor 5
Meter 6|Zähler 6|Medidor 6
Downstream|Stromabwärts|Aguas abajo
Product 1|Produkt 1|Producto 1
Product 2|Produkt 2|Producto 2
Product 3|Produkt 3|Producto 3
Product 4|Produkt 4|Producto 4
Product 5|Produkt 5|Producto 5
Product 6|Produkt 6|Producto 6
No Bay|Keine Ladestraße|Sin isla
Bay A|Ladestraße A|Isla A
Bay B|Ladestraße B|Isla B
Bay A and Bay B|Ladestraße A und B|Islas A y B
Top Loading|Obenbefüllung|Carga superior
Bottom Loading|Untenbefüllung|Carga inferior
Rail Loading|Kesselwagenbefüllung|Carga de vagones
Marine Loading|Schiffsbeladung|Carga marítima
Unloading|Entladung|Descarga
Preset Volume|Vorwahlmenge|Volumen preestablecido
Preset Mass|Vorwahlmasse|Masa preestablecida
Positive Displacement|Verdrängerzähler|Desplazamiento positivo
Turbine|Turbine|Turbina
Direct Mass Flow|Direkte Massemessung|Másico directo
Ultrasonic|Ultraschall|Ultrasónico
Gasoline|Ottokraftstoff|Gasolina
Diesel|Diesel|Diésel
Kerosene / Jet|Kerosin / Jet|Queroseno / Jet
Ethanol|Ethanol|Etanol
Biodiesel|Biodiesel|Biodiésel
Additive|Additiv|Aditivo
Fuel Oil|Heizöl|Fuelóleo
LPG|Flüssiggas|GLP
Chemical|Chemikalie|Químico
Other|Sonstiges|Otro
Not Classified|Nicht eingestuft|No clasificado
Class 1 - Explosives|Klasse 1 - Explosivstoffe|Clase 1 - Explosivos
Class 2 - Gases|Klasse 2 - Gase|Clase 2 - Gases
Class 3 - Flammable Liquids|Klasse 3 - Entzündbare Flüssigkeiten|Clase 3 - Líquidos inflamables
Class 4 - Flammable Solids|Klasse 4 - Entzündbare feste Stoffe|Clase 4 - Sólidos inflamables
Class 5 - Oxidisers|Klasse 5 - Oxidierende Stoffe|Clase 5 - Comburentes
Class 6 - Toxic Substances|Klasse 6 - Giftige Stoffe|Clase 6 - Sustancias tóxicas
Class 7 - Radioactive|Klasse 7 - Radioaktive Stoffe|Clase 7 - Radiactivos
Class 8 - Corrosives|Klasse 8 - Ätzende Stoffe|Clase 8 - Corrosivos
Class 9 - Miscellaneous|Klasse 9 - Verschiedene|Clase 9 - Varios
Millilitres|Milliliter|Mililitros
Idle|Bereit|Inactivo
Loading|Beladung|Cargando
Stopped|Gestoppt|Detenido
Complete|Abgeschlossen|Completo
Active|Aktiv|Activo
Aborted|Abgebrochen|Cancelado
Alarm|Alarm|Alarma
Program Mode|Programmiermodus|Modo de programación
Load Arm Layout|Verladearm-Anordnung|Disposición de brazos
General Settings|Allgemeine Einstellungen|Ajustes generales
Units of Measure|Maßeinheiten|Unidades de medida
Pulse Security|Impulssicherheit|Seguridad de pulsos
Display and Timers|Anzeige und Zeiten|Pantalla y temporizadores
Features and Options|Funktionen und Optionen|Funciones y opciones
Security Directory|Sicherheitsverzeichnis|Directorio de seguridad
Alarm Actions|Alarmaktionen|Acciones de alarma
User Alarms|Benutzeralarme|Alarmas de usuario
Communications|Kommunikation|Comunicaciones
Driver Prompts|Fahrerabfragen|Preguntas al conductor
Serial Ports|Serielle Schnittstellen|Puertos serie
Arm Permissives|Armfreigaben|Permisivos del brazo
Arm Control|Armsteuerung|Control del brazo
Swing Arm and Safety|Schwenkarm und Sicherheit|Brazo giratorio y seguridad
Delivery and Tickets|Abgabe und Lieferscheine|Entrega y albaranes
Meter Setup|Zählereinstellung|Configuración del medidor
Valve Control|Ventilsteuerung|Control de válvula
Density|Dichte|Densidad
Meter Linearisation|Zählerlinearisierung|Linealización del medidor
Product Identification|Produktkennung|Identificación del producto
Product Flow Rates|Produktdurchflüsse|Caudales del producto
Product Additives|Produktadditive|Aditivos del producto
Volume Correction|Volumenkorrektur|Corrección de volumen
Product Limits|Produktgrenzwerte|Límites del producto
Bay Permissives|Ladestraßenfreigaben|Permisivos de la isla
Bay Reports|Ladestraßenberichte|Informes de la isla
Recipe Setup|Rezepteinstellung|Configuración de receta
Recipe Injectors|Rezeptinjektoren|Inyectores de receta
Injector System|Injektorsystem|Sistema de inyectores
Injectors|Injektoren|Inyectores
Injector Flow Control|Injektor-Durchflussregelung|Control de caudal del inyector
Pulse Inputs|Impulseingänge|Entradas de pulsos
Pulse Outputs|Impulsausgänge|Salidas de pulsos
Digital Inputs|Digitaleingänge|Entradas digitales
Digital Outputs|Digitalausgänge|Salidas digitales
Analog I/O|Analog-E/A|E/S analógicas
Split Architecture|Verteilte Architektur|Arquitectura distribuida
Arm|Arm|Brazo
Meter|Zähler|Medidor
Product|Produkt|Producto
Recipe|Rezept|Receta
Bay|Ladestraße|Isla
Injector|Injektor|Inyector
Pulse Input|Impulseingang|Entrada de pulsos
Pulse Output|Impulsausgang|Salida de pulsos
Digital Input|Digitaleingang|Entrada digital
Digital Output|Digitalausgang|Salida digital
User Alarm|Benutzeralarm|Alarma de usuario
Serial Port|Serielle Schnittstelle|Puerto serie
Batch|Charge|Lote
Arm Configuration|Armkonfiguration|Configuración del brazo
Meter Configuration|Zählerkonfiguration|Configuración del medidor
Product Configuration|Produktkonfiguration|Configuración del producto
Bay Configuration|Ladestraßenkonfiguration|Configuración de la isla
Recipes|Rezepte|Recetas
System Configuration|Systemkonfiguration|Configuración del sistema
Alarm Configuration|Alarmkonfiguration|Configuración de alarmas
Date|Datum|Fecha
Time|Uhrzeit|Hora
Date Format|Datumsformat|Formato de fecha
Time Format|Zeitformat|Formato de hora
Decimal Separator|Dezimaltrennzeichen|Separador decimal
Display Language|Anzeigesprache|Idioma de pantalla
Volume Units|Volumeneinheit|Unidad de volumen
Temperature Units|Temperatureinheit|Unidad de temperatura
Density Units|Dichteeinheit|Unidad de densidad
Pressure Units|Druckeinheit|Unidad de presión
Mass Units|Masseeinheit|Unidad de masa
Reference Temperature|Bezugstemperatur|Temperatura de referencia
Reference Density|Bezugsdichte|Densidad de referencia
K-Factor|K-Faktor|Factor K
Meter Factor|Zählerfaktor|Factor del medidor
Maximum Flow Rate|Maximaler Durchfluss|Caudal máximo
Minimum Flow Rate|Minimaler Durchfluss|Caudal mínimo
Low Flow Rate|Schleichmenge|Caudal bajo
Valve Type|Ventiltyp|Tipo de válvula
Product Name|Produktname|Nombre del producto
Product Code|Produktcode|Código del producto
Recipe Name|Rezeptname|Nombre de la receta
Arm Name|Armname|Nombre del brazo
Bay Assignment|Ladestraßenzuordnung|Asignación de isla
IP Address|IP-Adresse|Dirección IP
Subnet Mask|Subnetzmaske|Máscara de subred
Default Gateway|Standardgateway|Puerta de enlace
Baud Rate|Baudrate|Velocidad en baudios
"""

_T2 = """
Other Densitometer|Anderer Dichtemesser|Otro densímetro
Batch Data|Chargendaten|Datos del lote
Batch Setup|Chargenvorgabe|Preparación del lote
Batch Product Data|Chargen-Produktdaten|Datos de producto del lote
Arm Live Data|Arm-Istwerte|Datos en vivo del brazo
Transaction Data|Transaktionsdaten|Datos de la transacción
Bay Totals|Ladestraßensummen|Totales de la isla
Product Live Data|Produkt-Istwerte|Datos en vivo del producto
Product Totals|Produktsummen|Totales del producto
Recipe Profile|Rezeptprofil|Perfil de receta
Recipe Totals|Rezeptsummen|Totales de la receta
Additive Totals|Additivsummen|Totales de aditivo
Product Alarm Flags|Produkt-Alarmmerker|Indicadores de alarma del producto
Digital Input Status|Status der Digitaleingänge|Estado de entradas digitales
Digital Output Status|Status der Digitalausgänge|Estado de salidas digitales
Prove Report|Kalibrierbericht|Informe de calibración
Prove Runs|Kalibrierläufe|Pasadas de calibración
Prove Run|Kalibrierlauf|Pasada de calibración
Prove|Kalibrierung|Calibración
Injector Calibration|Injektorkalibrierung|Calibración del inyector
General Purpose Registers|Allzweckregister|Registros de uso general
General Purpose|Allzweck|Uso general
User Boolean Registers|Boolesche Benutzerregister|Registros booleanos de usuario
User Float Registers|Gleitkomma-Benutzerregister|Registros flotantes de usuario
User Boolean|Boolesches Benutzerregister|Booleano de usuario
User Float|Gleitkomma-Benutzerregister|Flotante de usuario
Analog I/O Data|Analog-E/A-Daten|Datos de E/S analógicas
System|System|Sistema
Security Configuration|Sicherheitskonfiguration|Configuración de seguridad
Security|Sicherheit|Seguridad
Feature Configuration|Funktionskonfiguration|Configuración de funciones
Features|Funktionen|Funciones
Alarms|Alarme|Alarmas
Prompts|Abfragen|Preguntas
Recipe Injector|Rezeptinjektor|Inyector de receta
Analog Inputs and Outputs|Analoge Ein- und Ausgänge|Entradas y salidas analógicas
Batch Product|Chargenprodukt|Producto del lote
Transaction Arm Data|Transaktionsdaten Arm|Datos de transacción del brazo
Transaction Bay Data|Transaktionsdaten Ladestraße|Datos de transacción de la isla
Product Non-Resettable Totals|Nicht rücksetzbare Produktsummen|Totales no reiniciables del producto
Recipe Non-Resettable Totals|Nicht rücksetzbare Rezeptsummen|Totales no reiniciables de la receta
Additive Non-Resettable Totals|Nicht rücksetzbare Additivsummen|Totales no reiniciables de aditivo
Additive|Additiv|Aditivo
Injector Flow Control|Injektor-Durchflussregelung|Control de caudal del inyector
Decimal Point (1234.5)|Dezimalpunkt (1234.5)|Punto decimal (1234.5)
Decimal Comma (1234,5)|Dezimalkomma (1234,5)|Coma decimal (1234,5)
24 Hour (HH:MM:SS)|24 Stunden (HH:MM:SS)|24 horas (HH:MM:SS)
12 Hour (HH:MM:SS AM/PM)|12 Stunden (HH:MM:SS AM/PM)|12 horas (HH:MM:SS AM/PM)
Dual Pulse - Monitor Only|Doppelimpuls - nur Überwachung|Pulso doble - solo supervisión
Dual Pulse - Alarm on Error|Doppelimpuls - Alarm bei Fehler|Pulso doble - alarma en error
Dual Pulse - Correcting|Doppelimpuls - korrigierend|Pulso doble - con corrección
Check Transmitter Loop|Messumformerkreis prüfen|Verificar lazo del transmisor
Check Loop and Range|Kreis und Bereich prüfen|Verificar lazo y rango
Indicated Volume (IV)|Angezeigtes Volumen (IV)|Volumen indicado (IV)
Gross Volume (GV)|Bruttovolumen (GV)|Volumen bruto (GV)
Print at End of Batch|Druck am Chargenende|Imprimir al final del lote
Print at End of Transaction|Druck am Transaktionsende|Imprimir al final de la transacción
Print Batch and Transaction|Charge und Transaktion drucken|Imprimir lote y transacción
Card and Host Authorisation|Freigabe per Karte und Leitrechner|Autorización por tarjeta y host
Program Mode Key Switch|Schlüsselschalter Programmiermodus|Llave de modo de programación
Weights & Measures Seal Switch|Eichplombenschalter|Interruptor de precinto metrológico
Access Level Input|Eingang Zugriffsstufe|Entrada de nivel de acceso
Wild Stream Blending|Mischen mit freiem Hauptstrom|Mezcla con corriente libre
Sequential Blending with Flush|Sequenzielles Mischen mit Spülung|Mezcla secuencial con barrido
Ratio and Sequential Blending|Verhältnis- und sequenzielles Mischen|Mezcla proporcional y secuencial
Allow Clearing in Run or Ready Mode|Quittieren im Betrieb erlauben|Permitir borrar en marcha o listo
Energize Alarm Relay 1|Alarmrelais 1 ansteuern|Activar relé de alarma 1
Energize Alarm Relay 2|Alarmrelais 2 ansteuern|Activar relé de alarma 2
Send Notification Email|Benachrichtigung per E-Mail|Enviar correo de aviso
Allow Flow to Continue|Durchfluss fortsetzen|Permitir que continúe el flujo
Clear Only in Program Mode|Nur im Programmiermodus quittieren|Borrar solo en modo de programación
Clear from Keypad|Über Tastatur quittieren|Borrar desde el teclado
Clear from Keypad or Host|Über Tastatur oder Leitrechner quittieren|Borrar desde teclado u host
Alarm Not Raised|Kein Alarm|Sin alarma
Raise Alarm|Alarm auslösen|Generar alarma
Raise Alarm and Stop Loading|Alarm auslösen und Beladung stoppen|Generar alarma y detener la carga
Report Printer|Berichtsdrucker|Impresora de informes
Card Reader|Kartenleser|Lector de tarjetas
Remote Display|Fernanzeige|Pantalla remota
Alarm Clear Only|Nur Alarm quittieren|Solo borrar alarmas
Read Parameters Only|Nur Parameter lesen|Solo leer parámetros
Program Parameters|Parameter programmieren|Programar parámetros
Program Parameters and Security|Parameter und Sicherheit programmieren|Programar parámetros y seguridad
Local Control|Lokale Steuerung|Control local
Host Control|Steuerung durch Leitrechner|Control por host
Static Address|Feste Adresse|Dirección fija
No Printer|Kein Drucker|Sin impresora
Serial Printer|Serieller Drucker|Impresora serie
Network Printer|Netzwerkdrucker|Impresora de red
Read Only|Nur lesen|Solo lectura
Read and Write|Lesen und Schreiben|Lectura y escritura
No Prompts|Keine Abfragen|Sin preguntas
Numeric|Numerisch|Numérico
Alphanumeric|Alphanumerisch|Alfanumérico
Not Validated|Nicht geprüft|No validado
Validated Locally|Lokal geprüft|Validado localmente
Validated by Host|Vom Leitrechner geprüft|Validado por el host
Check Before Start Only|Nur vor dem Start prüfen|Verificar solo antes del inicio
Check Continuously During Flow|Während des Durchflusses ständig prüfen|Verificar continuamente durante el flujo
Pump Only|Nur Pumpe|Solo bomba
Fill to Maximum|Bis zum Maximum füllen|Llenar hasta el máximo
No Pump Control|Keine Pumpensteuerung|Sin control de bomba
Vibrating Tube|Schwingrohr|Tubo vibrante
Vibrating Spool|Schwingzylinder|Carrete vibrante
Vibrating Fork|Schwinggabel|Horquilla vibrante
No Probe|Kein Fühler|Sin sonda
Single Meter Factor|Einzelner Zählerfaktor|Factor único del medidor
Linearised by Flow Rate|Nach Durchfluss linearisiert|Linealizado por caudal
No Deviation Check|Keine Abweichungsprüfung|Sin control de desviación
Alarm on Deviation|Alarm bei Abweichung|Alarma por desviación
No Temperature Compensation|Keine Temperaturkompensation|Sin compensación de temperatura
Compensate to Reference Temperature|Auf Bezugstemperatur kompensieren|Compensar a temperatura de referencia
No Pressure Compensation|Keine Druckkompensation|Sin compensación de presión
Compensate for Line Pressure|Leitungsdruck kompensieren|Compensar la presión de línea
Sequential Blend|Sequenzielle Mischung|Mezcla secuencial
Ratio Blend|Verhältnismischung|Mezcla proporcional
Side Stream Blend|Seitenstrommischung|Mezcla por corriente lateral
Not Injected|Nicht dosiert|No inyectado
Piston Injector|Kolbeninjektor|Inyector de pistón
Manual Reset|Manuelle Rücksetzung|Reinicio manual
Reset at Next Batch|Rücksetzen bei nächster Charge|Reiniciar en el próximo lote
Reset at Next Transaction|Rücksetzen bei nächster Transaktion|Reiniciar en la próxima transacción
Product Meter|Produktzähler|Medidor de producto
Injector Meter|Injektorzähler|Medidor del inyector
Upstream Solenoid|Magnetventil stromaufwärts|Solenoide aguas arriba
Downstream Solenoid|Magnetventil stromabwärts|Solenoide aguas abajo
Pump Start|Pumpenstart|Arranque de bomba
Batch Active|Charge aktiv|Lote activo
Transaction Active|Transaktion aktiv|Transacción activa
Injector Solenoid|Injektor-Magnetventil|Solenoide del inyector
Flush Valve|Spülventil|Válvula de barrido
Block Valve|Absperrventil|Válvula de bloqueo
Green Traffic Light|Grüne Ampel|Semáforo verde
Red Traffic Light|Rote Ampel|Semáforo rojo
Horn|Hupe|Bocina
Not Fitted|Nicht bestückt|No instalado
Never Reset|Nie zurücksetzen|Nunca reiniciar
Reset After Printing|Nach dem Druck zurücksetzen|Reiniciar tras imprimir
Not Started|Nicht gestartet|No iniciado
Authorised|Freigegeben|Autorizado
Batch Complete|Charge abgeschlossen|Lote completo
Deadman Switch|Totmannschalter|Interruptor de hombre muerto
Door Open|Tür offen|Puerta abierta
Power Supply Fault|Netzteilfehler|Fallo de alimentación
Temperature Probe Fault|Temperaturfühlerfehler|Fallo de sonda de temperatura
Tank Low Level|Tank Minimum|Nivel bajo del tanque
Tank High Level|Tank Maximum|Nivel alto del tanque
Stop Batch and End Transaction|Charge stoppen und Transaktion beenden|Detener lote y terminar transacción
Arm Type|Armtyp|Tipo de brazo
Preset Mode|Vorwahlart|Modo de preselección
Maximum Preset|Maximale Vorwahl|Preselección máxima
Minimum Preset|Minimale Vorwahl|Preselección mínima
Default Preset|Standardvorwahl|Preselección por defecto
Low Flow Start Volume|Schleichmenge Startvolumen|Volumen de arranque a caudal bajo
Pump Control|Pumpensteuerung|Control de bomba
Overrun Limit|Überlaufgrenze|Límite de exceso
Temperature Probe|Temperaturfühler|Sonda de temperatura
Temperature Offset|Temperaturkorrektur|Corrección de temperatura
Temperature Input|Temperatureingang|Entrada de temperatura
Pressure Input|Druckeingang|Entrada de presión
Density Source|Dichtequelle|Origen de la densidad
Densitometer Type|Dichtemessertyp|Tipo de densímetro
Volume Correction Table|Volumenkorrekturtabelle|Tabla de corrección de volumen
Thermal Expansion Coefficient|Wärmeausdehnungskoeffizient|Coeficiente de dilatación térmica
Temperature Compensation|Temperaturkompensation|Compensación de temperatura
Pressure Compensation|Druckkompensation|Compensación de presión
Reference Density Units|Einheit der Bezugsdichte|Unidad de densidad de referencia
Blend Tolerance|Mischtoleranz|Tolerancia de mezcla
Recipe Type|Rezepttyp|Tipo de receta
Recipe Arm|Rezeptarm|Brazo de la receta
Injector Type|Injektortyp|Tipo de inyector
Additive Name|Additivname|Nombre del aditivo
Injection Volume|Dosiermenge|Volumen de inyección
Injection Mode|Dosierart|Modo de inyección
Number of Injectors|Anzahl der Injektoren|Número de inyectores
Input Function|Eingangsfunktion|Función de la entrada
Output Function|Ausgangsfunktion|Función de la salida
Contact Type|Kontaktart|Tipo de contacto
Debounce Time|Entprellzeit|Tiempo antirrebote
Input Tag|Eingangskennzeichen|Etiqueta de la entrada
Output Tag|Ausgangskennzeichen|Etiqueta de la salida
Channel Function|Kanalfunktion|Función del canal
Signal Range|Signalbereich|Rango de señal
Number of Load Arms|Anzahl der Verladearme|Número de brazos de carga
Terminal Name|Name des Tanklagers|Nombre de la terminal
Controller Tag|Gerätekennung|Etiqueta del controlador
Comm Link Programming|Programmierung über Schnittstelle|Programación por enlace
Host Timeout|Leitrechner-Zeitüberschreitung|Tiempo límite del host
Communications Address|Kommunikationsadresse|Dirección de comunicaciones
Port Protocol|Schnittstellenprotokoll|Protocolo del puerto
Data Bits and Parity|Datenbits und Parität|Bits de datos y paridad
Handshake|Handshake|Control de flujo
Prompt Mode|Abfragemodus|Modo de preguntas
Number of Prompts|Anzahl der Abfragen|Número de preguntas
Prompt Timeout|Abfrage-Zeitüberschreitung|Tiempo límite de pregunta
Alarm Clearing|Alarmquittierung|Borrado de alarmas
Power Fail Alarm|Netzausfallalarm|Alarma de fallo de red
User Alarm Message|Benutzeralarmtext|Mensaje de alarma de usuario
Bay Identifier|Ladestraßenkennung|Identificador de la isla
Meter Tag|Zählerkennzeichen|Etiqueta del medidor
Meter Serial Number|Zählerseriennummer|Número de serie del medidor
Meter Size|Zählergröße|Tamaño del medidor
Flow Rate Tolerance|Durchflusstoleranz|Tolerancia de caudal
Valve Closing Time|Ventilschließzeit|Tiempo de cierre de la válvula
Primary Hazard Class|Gefahrklasse|Clase de peligro principal
Subsidiary Hazard Class|Nebengefahr|Clase de peligro secundaria
UN Number|UN-Nummer|Número ONU
Product Group|Produktgruppe|Grupo de producto
Flush Volume|Spülvolumen|Volumen de barrido
Ticket Copies|Lieferscheinkopien|Copias del albarán
Ticket Printing|Lieferscheindruck|Impresión de albaranes
Display Contrast|Anzeigekontrast|Contraste de pantalla
Keypad Beep|Tastenton|Pitido del teclado
Program Mode Timeout|Zeitüberschreitung Programmiermodus|Tiempo límite del modo de programación
"""

_NUMBERED = [
    (r'Additive (\d+)', 'Additiv {}', 'Aditivo {}'),
    (r'Pulse Input (\d+)', 'Impulseingang {}', 'Entrada de pulsos {}'),
    (r'Analog Input (\d+)', 'Analogeingang {}', 'Entrada analógica {}'),
    (r'Arm Permissive (\d+)', 'Armfreigabe {}', 'Permisivo del brazo {}'),
    (r'Bay Permissive (\d+)', 'Ladestraßenfreigabe {}', 'Permisivo de la isla {}'),
    (r'Alarm Relay (\d+)', 'Alarmrelais {}', 'Relé de alarma {}'),
    (r'Prover Detector (\d+)', 'Prüfer-Detektor {}', 'Detector del probador {}'),
    (r'Swing Arm Side (\d+)', 'Schwenkarm Seite {}', 'Brazo giratorio lado {}'),
    (r'(\d+) Products?', '{} Produkt(e)', '{} producto(s)'),
    (r'Blend Component (\d+)', 'Mischkomponente {}', 'Componente de mezcla {}'),
    (r'Blend Percentage (\d+)', 'Mischanteil {}', 'Porcentaje de mezcla {}'),
    (r'Prompt (\d+) Message', 'Text Abfrage {}', 'Mensaje de la pregunta {}'),
    (r'Arm (\d+) Configuration', 'Konfiguration Arm {}', 'Configuración del brazo {}'),
    (r'Arm (\d+) Number of Products', 'Produktanzahl Arm {}', 'Número de productos del brazo {}'),
    (r'Permissive (\d+) Type', 'Art der Freigabe {}', 'Tipo de permisivo {}'),
    (r'Permissive (\d+) Message', 'Text der Freigabe {}', 'Mensaje del permisivo {}'),
    (r'(\d+) Arms?', '{} Arm(e)', '{} brazo(s)'),
]


def _neutral(text):
    # numbers, units, patterns and acronyms read the same in every language
    words = re.findall(r'[A-Za-z]+', text)
    return all(w.isupper() or w in ('mA', 'V', 'kPa', 'bar', 'psi', 'min', 'ms', 'us', 'h', 's', 'd', 'deg', 'unit',
                                    'kg', 'lb', 'ft', 'm', 'dal', 'p', 'Hz', 'L', 'Bits') for w in words)


TRANSLATIONS = {}
for line in (_T + _T2).strip().splitlines():
    if line.strip():
        en, de, es = line.split('|')
        TRANSLATIONS[en] = (de, es)


def translate(text):
    if text in TRANSLATIONS:
        return TRANSLATIONS[text]
    for pattern, de, es in _NUMBERED:
        m = re.fullmatch(pattern, text)
        if m:
            return de.format(m.group(1)), es.format(m.group(1))
    if text and _neutral(text):
        return text, text
    return '', ''
