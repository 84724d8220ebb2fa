#!/usr/bin/env python3
"""Writes the bundled Model files under data/Model/.

Every DTU model draws its rows from the one command set below, so that a
scripted test device can answer all of them; RW6539 adds the data-collector
pages and the twenty channel sections. Run it after changing the tables and
commit the XML it writes.
"""

import os
from xml.sax.saxutils import quoteattr

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "Model")

TIMEOUT = "1000"   # ticks of 1 ms
TIMEWAIT = "20"
ACKOK = "OK"
ACKERROR = "ERROR"
COLUMNS = "0=Select|选择;1=Name|名称;2=Value|值;3=Description|描述"

BAUDS = "1200,2400,4800,9600,19200,38400,57600,115200,230400"

# command: (name, default value, description, editor, framed type)
# Framed type: 0 a number, 1 a text.
COMMANDS = {
    # Serial port
    "UARTBAUD": ("Baud Rate|波特率", "115200", "Serial baud rate|串口波特率",
                 "2.ComboBox:list=" + BAUDS + ";mode=text;", 0),
    "UARTDATA": ("Data Bits|数据位", "8", "Serial data bits|串口数据位",
                 "2.ComboBox:list=7,8;", 0),
    "UARTPARITY": ("Parity|校验位", "NONE", "NONE, ODD or EVEN|无校验、奇校验或偶校验",
                   "2.ComboBox:list=NONE,ODD,EVEN;", 1),
    "UARTSTOP": ("Stop Bits|停止位", "1", "Serial stop bits|串口停止位",
                 "2.ComboBox:list=1,2;", 0),
    "UARTFLOW": ("Flow Control|流控", "0", "0 none, 1 RTS/CTS|0无流控，1硬件流控",
                 "2.ComboBox:list=None,RTS/CTS;mode=index;", 0),
    "UARTTIME": ("Packet Interval(ms)|打包间隔(毫秒)", "50",
                 "Idle time that closes a serial packet|串口打包的空闲时间",
                 "2.SpinBox:10~1000;", 0),
    "UARTLEN": ("Packet Length|打包长度", "1024", "Largest serial packet in bytes|串口打包最大字节数",
                "2.SpinBox:1~1460;", 0),
    # Network
    "APN": ("APN|接入点", "CMNET", "Access point name|接入点名称", "2.LineEdit:maxlength=32;", 1),
    "APNUSER": ("APN User|APN用户名", "", "Leave empty when not needed|不需要时留空",
                "2.LineEdit:maxlength=32;", 1),
    "APNPWD": ("APN Password|APN密码", "", "Leave empty when not needed|不需要时留空",
               "2.LineEdit:maxlength=32;", 1),
    "NETMODE": ("Network Mode|网络制式", "0", "0 auto, 1 4G, 2 3G, 3 2G|0自动，1仅4G，2仅3G，3仅2G",
                "2.ComboBox:list=Auto,4G Only,3G Only,2G Only;mode=index;", 0),
    # No mask: its dots would turn an empty address into "...". 39 characters
    # hold the longest IPv6 address.
    "DNS": ("DNS Server|DNS服务器", "114.114.114.114", "Name server address|域名服务器地址",
            "2.LineEdit:maxlength=39;", 1),
    # Server A to D
    "SOCKAEN": ("Server A Enable|服务器A使能", "1", "0 off, 1 on|0关闭，1开启",
                "2.ComboBox:list=Off,On;mode=index;", 0),
    "SOCKA": ("Server A Address|服务器A地址", "dtu.telvar.example",
              "Domain name or IP address|域名或IP地址", "2.LineEdit:maxlength=64;", 1),
    "SOCKAPORT": ("Server A Port|服务器A端口", "5001", "Remote port|远程端口",
                  "2.SpinBox:1~65535;", 0),
    "SOCKAPRO": ("Server A Protocol|服务器A协议", "TCP", "TCP or UDP|TCP或UDP",
                 "2.ComboBox:list=TCP,UDP;", 1),
    "SOCKBEN": ("Server B Enable|服务器B使能", "0", "0 off, 1 on|0关闭，1开启",
                "2.ComboBox:list=Off,On;mode=index;", 0),
    "SOCKB": ("Server B Address|服务器B地址", "backup.telvar.example",
              "Domain name or IP address|域名或IP地址", "2.LineEdit:maxlength=64;", 1),
    "SOCKBPORT": ("Server B Port|服务器B端口", "5002", "Remote port|远程端口",
                  "2.SpinBox:1~65535;", 0),
    "SOCKBPRO": ("Server B Protocol|服务器B协议", "TCP", "TCP or UDP|TCP或UDP",
                 "2.ComboBox:list=TCP,UDP;", 1),
    "SOCKCEN": ("Server C Enable|服务器C使能", "0", "0 off, 1 on|0关闭，1开启",
                "2.ComboBox:list=Off,On;mode=index;", 0),
    "SOCKC": ("Server C Address|服务器C地址", "", "Domain name or IP address|域名或IP地址",
              "2.LineEdit:maxlength=64;", 1),
    "SOCKCPORT": ("Server C Port|服务器C端口", "5003", "Remote port|远程端口",
                  "2.SpinBox:1~65535;", 0),
    "SOCKDEN": ("Server D Enable|服务器D使能", "0", "0 off, 1 on|0关闭，1开启",
                "2.ComboBox:list=Off,On;mode=index;", 0),
    "SOCKD": ("Server D Address|服务器D地址", "", "Domain name or IP address|域名或IP地址",
              "2.LineEdit:maxlength=64;", 1),
    "SOCKDPORT": ("Server D Port|服务器D端口", "5004", "Remote port|远程端口",
                  "2.SpinBox:1~65535;", 0),
    "RECONTM": ("Reconnect Interval(s)|重连间隔(秒)", "30",
                "Pick one or type seconds|可选择或输入秒数",
                "2.ComboBox:list=10,30,60,120,300;editable=1;", 0),
    # Heartbeat and registration
    "HEARTEN": ("Heartbeat Enable|心跳使能", "1", "0 off, 1 on|0关闭，1开启",
                "2.ComboBox:list=Off,On;mode=index;", 0),
    "HEARTTM": ("Heartbeat Interval(s)|心跳间隔(秒)", "60", "Seconds between heartbeats|心跳包间隔秒数",
                "2.SpinBox:10~3600;", 0),
    "HEARTDT": ("Heartbeat Data|心跳数据", "HEARTBEAT", "Text sent as heartbeat|心跳包内容",
                "2.LineEdit:maxlength=40;", 1),
    "REGEN": ("Registration Packet|注册包", "0", "0 off, 1 on connect, 2 with data|0关闭，1连接时发送，2随数据发送",
              "2.ComboBox:list=Off,On Connect,With Data;mode=index;", 0),
    "REGDT": ("Registration Data|注册包数据", "REG", "Text of the registration packet|注册包内容",
              "2.LineEdit:maxlength=40;", 1),
    # Work mode
    "WKMODE": ("Work Mode|工作模式", "NET", "NET transparent, HTTPD or SMS|NET透传、HTTPD或短信",
               "2.ComboBox:list=NET,HTTPD,SMS;", 1),
    "IDLETM": ("Idle Timeout(s)|空闲超时(秒)", "0", "0 never drops the link|0表示不断开",
               "2.SpinBox:0~3600;", 0),
    "RSTTM": ("Auto Restart(h)|定时重启(小时)", "24", "0 never restarts|0表示不重启",
              "2.SpinBox:0~240;", 0),
    "DEVID": ("Device ID|设备编号", "0000A001", "Eight hexadecimal digits|8位十六进制数",
              "2.LineEdit:inputmask=HHHHHHHH;", 1),
    # SMS
    "SMSEN": ("SMS Alarm|短信报警", "0", "0 off, 1 on|0关闭，1开启",
              "2.ComboBox:list=Off,On;mode=index;", 0),
    # A sign and up to fifteen digits: international numbers come with "+".
    "SMSTEL": ("Alarm Phone|报警号码", "", "Up to 15 digits, may start with +|最多15位数字，可以+开头",
               "2.LineEdit:inputmask=#000000000000000;", 1),
    # Modbus gateway
    "MBEN": ("Modbus Gateway|Modbus网关", "0", "0 off, 1 RTU to TCP|0关闭，1 RTU转TCP",
             "2.ComboBox:list=Off,RTU to TCP;mode=index;", 0),
    "MBTMO": ("Modbus Timeout(ms)|Modbus超时(毫秒)", "500", "Answer time of the slave|从机应答时间",
              "2.SpinBox:100~10000;", 0),
    # GPS
    "GPSEN": ("GPS Report|GPS上报", "0", "0 off, 1 on|0关闭，1开启",
              "2.ComboBox:list=Off,On;mode=index;", 0),
    "GPSTM": ("GPS Interval(s)|GPS上报间隔(秒)", "60", "Seconds between positions|定位上报间隔秒数",
              "2.SpinBox:5~3600;", 0),
    # Maintenance (hidden pages)
    "LOGLEVEL": ("Log Level|日志级别", "1", "0 off, 1 error, 2 info, 3 debug|0关闭，1错误，2信息，3调试",
                 "2.ComboBox:list=Off,Error,Info,Debug;mode=index;", 0),
    "DEBUGEN": ("Debug Port|调试口", "0", "0 off, 1 on|0关闭，1开启",
                "2.ComboBox:list=Off,On;mode=index;", 0),
    # Data collector: HJ212
    "HJMN": ("MN Code|设备唯一标识", "88888880000001", "Monitoring point number|监测点编号",
             "2.LineEdit:maxlength=24;", 1),
    "HJPW": ("Access Password|访问密码", "123456", "Six characters|6位字符",
             "2.LineEdit:maxlength=6;", 1),
    "HJST": ("System Code|系统编码", "32", "21 surface water, 22 air, 31 gas, 32 water|21地表水，22空气，31废气，32污水",
             "2.ComboBox:list=21,22,23,31,32,91;", 0),
    "HJRTD": ("Real-time Interval(s)|实时数据间隔(秒)", "60", "Seconds between real-time data|实时数据上报间隔",
              "2.SpinBox:30~3600;", 0),
    "HJMIN": ("Minute Data(min)|分钟数据间隔(分)", "10", "Minutes between minute data|分钟数据上报间隔",
              "2.ComboBox:list=1,5,10,15,30,60;", 0),
    "HJOVT": ("Answer Timeout(s)|应答超时(秒)", "5", "Wait for the platform's answer|等待平台应答",
              "2.SpinBox:1~60;", 0),
    "HJRECNT": ("Resends|重发次数", "3", "Resends without an answer|无应答时重发次数",
                "2.SpinBox:0~10;", 0),
    "HJHOUR": ("Hourly Data|小时数据", "1", "0 off, 1 on|0关闭，1开启",
               "2.ComboBox:list=Off,On;mode=index;", 0),
    "HJDAY": ("Daily Data|日数据", "1", "0 off, 1 on|0关闭，1开启",
              "2.ComboBox:list=Off,On;mode=index;", 0),
    "HJFLAG": ("Answer Flag|应答标志", "5", "Flag field of uploads|上报数据的标志位",
               "2.SpinBox:0~255;", 0),
    "HJVER": ("Protocol Version|协议版本", "HJ212-2017", "HJ212-2005 or HJ212-2017|HJ212-2005或HJ212-2017",
              "2.ComboBox:list=HJ212-2005,HJ212-2017;", 1),
    "MBGAP": ("Polling Gap(ms)|轮询间隔(毫秒)", "100", "Pause between two slave requests|两次请求间的间隔",
              "2.SpinBox:10~5000;", 0),
    "MBRETRY": ("Polling Retries|轮询重试", "2", "Retries of an unanswered request|无应答时重试次数",
                "2.SpinBox:0~5;", 0),
    "DI1EN": ("DI1 Enable|开关量1使能", "0", "0 off, 1 on|0关闭，1开启",
              "2.ComboBox:list=Off,On;mode=index;", 0),
    "DI1NAME": ("DI1 Factor|开关量1因子", "", "HJ212 code of the input|输入对应的HJ212编码",
                "2.LineEdit:maxlength=16;", 1),
    "DI2EN": ("DI2 Enable|开关量2使能", "0", "0 off, 1 on|0关闭，1开启",
              "2.ComboBox:list=Off,On;mode=index;", 0),
    "DI2NAME": ("DI2 Factor|开关量2因子", "", "HJ212 code of the input|输入对应的HJ212编码",
                "2.LineEdit:maxlength=16;", 1),
    "AI1TYPE": ("AI1 Signal|模拟量1信号", "0", "0 4-20mA, 1 0-5V, 2 0-10V|0为4-20mA，1为0-5V，2为0-10V",
                "2.ComboBox:list=4-20mA,0-5V,0-10V;mode=index;", 0),
    "AI1LOW": ("AI1 Range Low|模拟量1量程下限", "0", "Value at the low end|量程下限值",
               "2.LineEdit:maxlength=12;", 1),
    "AI1HIGH": ("AI1 Range High|模拟量1量程上限", "100", "Value at the high end|量程上限值",
                "2.LineEdit:maxlength=12;", 1),
    "AI2TYPE": ("AI2 Signal|模拟量2信号", "0", "0 4-20mA, 1 0-5V, 2 0-10V|0为4-20mA，1为0-5V，2为0-10V",
                "2.ComboBox:list=4-20mA,0-5V,0-10V;mode=index;", 0),
    "AI2LOW": ("AI2 Range Low|模拟量2量程下限", "0", "Value at the low end|量程下限值",
               "2.LineEdit:maxlength=12;", 1),
    "AI2HIGH": ("AI2 Range High|模拟量2量程上限", "100", "Value at the high end|量程上限值",
                "2.LineEdit:maxlength=12;", 1),
    "NTPEN": ("Time Sync|时间同步", "1", "0 off, 1 from the network|0关闭，1网络校时",
              "2.ComboBox:list=Off,Network;mode=index;", 0),
    "NTPSRV": ("NTP Server|NTP服务器", "ntp.telvar.example", "Time server|校时服务器",
               "2.LineEdit:maxlength=64;", 1),
    "TIMEZONE": ("Time Zone|时区", "8", "Hours from UTC|与UTC相差的小时数",
                 "2.SpinBox:-12~14;", 0),
}

# Ids of the framed exchange, in command-set order.
IDS = {command: "%04X" % (0x0101 + i) for i, command in enumerate(COMMANDS)}

SERIAL = ("Serial Port|串口设置", ["UARTBAUD", "UARTDATA", "UARTPARITY", "UARTSTOP", "UARTFLOW",
                                 "UARTTIME", "UARTLEN"])
NETWORK = ("Network|网络设置", ["APN", "APNUSER", "APNPWD", "DNS"])
NETWORK_LTE = ("Network|网络设置", ["APN", "APNUSER", "APNPWD", "NETMODE", "DNS"])
SERVER_A = ("Server A|服务器A", ["SOCKAEN", "SOCKA", "SOCKAPORT", "SOCKAPRO", "RECONTM"])
SERVER_AB = ("Servers|服务器设置", ["SOCKAEN", "SOCKA", "SOCKAPORT", "SOCKAPRO", "SOCKBEN",
                                "SOCKB", "SOCKBPORT", "SOCKBPRO", "RECONTM"])
SERVER_B = ("Server B|服务器B", ["SOCKBEN", "SOCKB", "SOCKBPORT", "SOCKBPRO"])
SERVER_CD = ("Servers C and D|服务器C和D", ["SOCKCEN", "SOCKC", "SOCKCPORT", "SOCKDEN", "SOCKD",
                                         "SOCKDPORT"])
HEARTBEAT = ("Heartbeat|心跳设置", ["HEARTEN", "HEARTTM", "HEARTDT", "REGEN", "REGDT"])
WORKMODE = ("Work Mode|工作模式", ["WKMODE", "IDLETM", "RSTTM", "DEVID"])
SMS = ("SMS|短信设置", ["SMSEN", "SMSTEL"])
MODBUS = ("Modbus Gateway|Modbus网关", ["MBEN", "MBTMO"])
GPS = ("GPS|定位设置", ["GPSEN", "GPSTM"])
MAINTENANCE = ("Maintenance|维护", ["LOGLEVEL", "DEBUGEN"])

MULTICHANNEL = "HJ212 Multichannel Configuration|HJ212多通道配置"

# name, text, other (StartWait, WriteByteInt, PressTimeInt, MaxRetry), pages;
# a page is (name, commands) or (name, commands, "No") for a page without tab.
MODELS = [
    ("KM5539S", "KM5539S GPRS DTU|KM5539S GPRS数据终端", (500, 10, 200, 3),
     [SERIAL, NETWORK, SERVER_A, HEARTBEAT, WORKMODE, MAINTENANCE + ("No",)]),
    ("KM5539", "KM5539 GPRS DTU|KM5539 GPRS数据终端", (500, 10, 200, 3),
     [SERIAL, NETWORK, SERVER_AB, HEARTBEAT, WORKMODE, SMS, MAINTENANCE + ("No",)]),
    ("KM5569", "KM5569 LTE DTU|KM5569 4G数据终端", (800, 10, 200, 3),
     [SERIAL, NETWORK_LTE, SERVER_AB, HEARTBEAT, WORKMODE, SMS, MAINTENANCE + ("No",)]),
    ("KM5639", "KM5639 Modbus DTU|KM5639 Modbus数据终端", (500, 10, 200, 3),
     [SERIAL, NETWORK, SERVER_AB, HEARTBEAT, WORKMODE, MODBUS, MAINTENANCE + ("No",)]),
    ("KM5939", "KM5939 LTE DTU with GPS|KM5939 带定位4G数据终端", (1000, 10, 300, 3),
     [SERIAL, NETWORK_LTE, SERVER_AB, SERVER_CD, HEARTBEAT, WORKMODE, SMS, MODBUS, GPS,
      MAINTENANCE + ("No",)]),
]

RW6539_PAGES = [
    SERIAL,
    NETWORK_LTE,
    SERVER_A,
    SERVER_B,
    HEARTBEAT,
    WORKMODE,
    ("HJ212 Protocol|HJ212协议", ["HJVER", "HJMN", "HJPW", "HJST", "HJOVT", "HJRECNT"]),
    ("Data Upload|数据上报", ["HJRTD", "HJMIN", "HJHOUR", "HJDAY", "HJFLAG"]),
    MAINTENANCE + ("No",),
    ("Modbus Master|Modbus主站", ["MBGAP", "MBRETRY", "MBTMO"]),
    ("Digital Input|开关量输入", ["DI1EN", "DI1NAME", "DI2EN", "DI2NAME"]),
    ("Analog Input|模拟量输入", ["AI1TYPE", "AI1LOW", "AI1HIGH", "AI2TYPE", "AI2LOW", "AI2HIGH"]),
    ("Time Sync|时间同步", ["NTPEN", "NTPSRV", "TIMEZONE"]),
]

CHANNEL_COUNT = 20

# Channel tables: (name, rows); a row is (name, description, editor). Values
# come from the defaults that the program writes when it builds the tables.
CHANNEL_TABLES = [
    ("Acquisition|采集设置", [
        ("PropertyEnable|通道使能", "0 off, 1 on|0关闭，1开启", "2.ComboBox:list=Off,On;mode=index;"),
        # Row 1 of its table: the device counts serial ports from 1.
        ("SerialPort|串口", "Port the slave hangs on|从机所在串口",
         "2.ComboBox:list=COM1,COM2,COM3,COM4;mode=index;"),
        ("Series Rate|波特率", "Baud rate of that port|该串口的波特率",
         "2.ComboBox:list=" + BAUDS + ";"),
        ("SlaveId|从机地址", "Modbus address 1 to 247|Modbus地址1至247", "2.SpinBox:1~247;"),
        ("RegisterAddress|寄存器地址", "First register|起始寄存器", "2.SpinBox:0~65535;"),
        ("RegisterCount|寄存器数量", "Registers read|读取寄存器个数", "2.SpinBox:1~125;"),
        ("OperateType|功能码", "Read function code|读功能码", "2.ComboBox:list=1,2,3,4;"),
        ("WriteFuncCode|写功能码", "0 05, 1 06, 2 15, 3 16|0为05，1为06，2为15，3为16",
         "2.ComboBox:list=05,06,15,16;mode=index;"),
        ("PollingTime|轮询时间(毫秒)", "Milliseconds between polls|两次轮询的间隔毫秒数",
         "2.SpinBox:100~600000;"),
    ]),
    ("Data Conversion|数据转换", [
        ("DataFormat|字节顺序", "0 ABCD, 1 CDAB, 2 BADC, 3 DCBA|0为ABCD，1为CDAB，2为BADC，3为DCBA",
         "2.ComboBox:list=ABCD,CDAB,BADC,DCBA;mode=index;"),
        ("DataType|数据类型", "0 INT16 ... 4 FLOAT|0为INT16……4为FLOAT",
         "2.ComboBox:list=INT16,UINT16,INT32,UINT32,FLOAT;mode=index;"),
        ("decimals|小数位数", "Digits after the point|小数点后位数", "2.SpinBox:0~6;"),
        ("BaseValue|基准值", "Added after scaling|换算后加上的值", "2.LineEdit:maxlength=16;"),
        ("Scalling|倍率", "Factor on the raw value|原始值的倍率", "2.LineEdit:maxlength=16;"),
        ("Default value|默认值", "Sent while the slave is silent|从机无应答时上报的值",
         "2.LineEdit:maxlength=16;"),
    ]),
    ("HJ212 Factor|HJ212因子", [
        ("monitoring factor|监测因子", "HJ212 factor code|HJ212因子编码", "2.LineEdit:maxlength=16;"),
        ("Trigger|报警触发", "0 off, 1 above, 2 below|0关闭，1超上限，2低于下限",
         "2.ComboBox:list=Off,Above,Below;mode=index;"),
    ]),
]


def attr(value):
    return quoteattr(value)


def row_xml(indent, name, value, description, command, editor, ident=None, kind=None):
    pad = " " * indent
    cells = [
        ("check", "0"), ("name", name), ("value", value), ("description", description),
        ("command", command), ("timeout", TIMEOUT), ("timewait", TIMEWAIT),
        ("ackok", ACKOK), ("ackerror", ACKERROR),
    ]
    if ident is not None:
        cells += [("id", ident), ("type", str(kind))]
    lines = ["%s<row editor=%s>" % (pad, attr(editor))]
    for tag, text in cells:
        lines.append("%s    <%s value=%s/>" % (pad, tag, attr(text)))
    lines.append("%s</row>" % pad)
    return lines


def page_xml(page):
    name, commands = page[0], page[1]
    hidden = len(page) > 2
    head = "        <page name=%s column=%s" % (attr(name), attr(COLUMNS))
    if hidden:
        head += ' display="No"'
    lines = [head + ">"]
    for command in commands:
        label, value, description, editor, kind = COMMANDS[command]
        lines += row_xml(12, label, value, description, command, editor, IDS[command], kind)
    lines.append("        </page>")
    return lines


def other_xml(other):
    start, write, press, retry = other
    return [
        "    <other>",
        '        <StartWait value="%d"/>' % start,
        '        <WriteByteInt value="%d"/>' % write,
        '        <PressTimeInt value="%d"/>' % press,
        '        <MaxRetry value="%d"/>' % retry,
        "    </other>",
    ]


def channel_xml(index):
    lines = ['    <pass%d columncount="9" display="0">' % index]
    for name, rows in CHANNEL_TABLES:
        lines.append("        <table name=%s column=%s>" % (attr(name), attr(COLUMNS)))
        for row_name, description, editor in rows:
            lines += row_xml(12, row_name, "", description, "CHANNEL", editor)
        lines.append("        </table>")
    lines.append("    </pass%d>" % index)
    return lines


def model_file(name, text, other, pages, channels=False):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<root>",
             '    <model name=%s text=%s columncount="9" display="0">' % (attr(name), attr(text))]
    for page in pages:
        lines += page_xml(page)
    if channels:
        lines.append("        <page name=%s column=%s/>" % (attr(MULTICHANNEL), attr(COLUMNS)))
    lines.append("    </model>")
    lines += other_xml(other)
    if channels:
        for index in range(CHANNEL_COUNT):
            lines += channel_xml(index)
    lines.append("</root>")
    return "\n".join(lines) + "\n"


def tree_file():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<treeindex>",
             '    <allpass term="HJ212 Channels|HJ212通道">']
    # An entry's position under its group is the channel number it opens.
    for index in range(CHANNEL_COUNT):
        lines.append('        <entry term="Channel %d|通道%d"/>' % (index + 1, index + 1))
    lines += ["    </allpass>", "</treeindex>"]
    return "\n".join(lines) + "\n"


CATALOGUE_MODELS = [
    # name, type, model, version: the identification bytes of the framed exchange
    ("KM5539S", 1, 1, 1),
    ("KM5539", 1, 2, 1),
    ("KM5569", 1, 3, 2),
    ("KM5639", 1, 5, 1),
    ("KM5939", 1, 6, 3),
    ("RW6539", 2, 7, 1),
]

# The module check compares the item names as they stand, so they are English only.
CHECK_GROUPS = [
    ("GPRS module|GPRS模块", [
        ("check module type", "KM5539", "Module type in the version banner|版本信息中的模块型号", "AT+VER", "1A"),
        ("check card", "READY", "SIM card state|SIM卡状态", "AT+CPIN?", "1B"),
        ("check signal", "10~31", "Signal quality (CSQ)|信号质量(CSQ)", "AT+CSQ", "1C"),
    ]),
    ("LTE module|4G模块", [
        ("check module type", "KM5569", "Module type in the version banner|版本信息中的模块型号", "AT+VER", "2A"),
        ("check card", "READY", "SIM card state|SIM卡状态", "AT+CPIN?", "2B"),
        ("check signal", "12~31", "Signal quality (CSQ)|信号质量(CSQ)", "AT+CSQ", "2C"),
    ]),
]


def catalogue_file():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<root>", "    <type>", "        <DTU>"]
    for name, kind, model, version in CATALOGUE_MODELS:
        lines.append('            <module name="%s" type="%d" model="%d" version="%d"/>'
                     % (name, kind, model, version))
    lines += ["        </DTU>", "    </type>", "    <check>", "        <module>"]
    for group, items in CHECK_GROUPS:
        lines.append("            <group name=%s>" % attr(group))
        for name, value, description, command, ident in items:
            lines.append("                <item>")
            for tag, text in [("check", "2"), ("name", name), ("value", value),
                              ("description", description), ("command", command),
                              ("timeout", "3000"), ("timewait", "50"), ("ackok", "OK"),
                              ("ackerror", "ERROR"), ("id", ident), ("type", "0")]:
                lines.append("                    <%s value=%s/>" % (tag, attr(text)))
            lines.append("                </item>")
        lines.append("            </group>")
    lines += ["        </module>", "    </check>", "    <logo>", '        <name value="Default"/>',
              "    </logo>", "    <debug>", '        <ParameterFactory display="0"/>',
              "    </debug>", "</root>"]
    return "\n".join(lines) + "\n"


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("module.xml", catalogue_file())
    for name, text, other, pages in MODELS:
        write(name + ".xml", model_file(name, text, other, pages))
    write("RW6539.xml", model_file("RW6539", "RW6539 Data Collector|RW6539数据采集仪",
                                   (500, 10, 200, 3), RW6539_PAGES, channels=True))
    write("tree.xml", tree_file())


if __name__ == "__main__":
    main()
