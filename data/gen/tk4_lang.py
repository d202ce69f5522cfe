"""Stock translations of the short texts (choices, screens, tables, units).

Longer texts (help) are left empty in the language columns; a site translates
them with the translation tool into the user column.
"""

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

TRANSLATIONS = {}
for line in _T.strip().splitlines():
    en, de, es = line.split('|')
    TRANSLATIONS[en] = (de, es)
