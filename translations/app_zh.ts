<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Tunevane</source>
        <translation>Tunevane</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Batch Mode</source>
        <translation>批量模式</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>save parameter</comment>
        <translation>保存参数</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>读取参数</translation>
    </message>
    <message>
        <source>Language：</source>
        <translation>语言：</translation>
    </message>
    <message>
        <source>Serial</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>串口号：</translation>
    </message>
    <message>
        <source>BaudRate:</source>
        <translation>波特率：</translation>
    </message>
    <message>
        <source>DataBits:</source>
        <translation>数据位：</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>校验位：</translation>
    </message>
    <message>
        <source>StopBits:</source>
        <translation>停止位：</translation>
    </message>
    <message>
        <source>FlowCTRL:</source>
        <translation>流控：</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Parameter Operating</source>
        <translation>参数操作</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>模块检测</translation>
    </message>
    <message>
        <source>Factory</source>
        <translation>恢复出厂</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>设置时间</translation>
    </message>
    <message>
        <source>Reput</source>
        <translation>读取时间</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>IMSI</source>
        <translation>IMSI</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>指令列表</translation>
    </message>
    <message>
        <source>Send Area</source>
        <translation>发送区</translation>
    </message>
    <message>
        <source>Receive as HEX</source>
        <translation>十六进制显示</translation>
    </message>
    <message>
        <source>Receive add LF</source>
        <translation>接收加换行</translation>
    </message>
    <message>
        <source>Send as HEX</source>
        <translation>十六进制发送</translation>
    </message>
    <message>
        <source>LoopSend(ms)</source>
        <translation>循环发送(ms)</translation>
    </message>
    <message>
        <source>Send add CR</source>
        <translation>发送加回车</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Send add LF</source>
        <translation>发送加换行</translation>
    </message>
    <message>
        <source>Work State</source>
        <translation>工作状态</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>配置模式</translation>
    </message>
    <message>
        <source>Communication</source>
        <translation>通信模式</translation>
    </message>
    <message>
        <source>Reset Into
Communication</source>
        <translation>复位进入
通信模式</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型：</translation>
    </message>
    <message>
        <source>DTU</source>
        <translation>DTU</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>型号：</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Data Clear</source>
        <translation>清除数据</translation>
    </message>
    <message>
        <source>Count Clear</source>
        <translation>计数清零</translation>
    </message>
    <message>
        <source>Exit...</source>
        <translation>退出...</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>关于...</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>导出...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>导入...</translation>
    </message>
    <message>
        <source>Parameter Factory...</source>
        <translation>参数工厂...</translation>
    </message>
    <message>
        <source>Get Version</source>
        <translation>获取版本</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Get Version...</source>
        <translation>&gt;&gt;&gt;获取版本...</translation>
    </message>
    <message>
        <source>Restore Factory</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Restore Factory,Please Wait...</source>
        <translation>&gt;&gt;&gt;恢复出厂设置，请稍候...</translation>
    </message>
    <message>
        <source>Get Command</source>
        <translation>获取指令列表</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Get Command,Please Wait...</source>
        <translation>&gt;&gt;&gt;获取指令列表，请稍候...</translation>
    </message>
    <message>
        <source>Get IMEI</source>
        <translation>获取IMEI</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Get IMEI...</source>
        <translation>&gt;&gt;&gt;获取IMEI...</translation>
    </message>
    <message>
        <source>Get IMEI:Current Model Not Support!</source>
        <translation>获取IMEI：当前型号不支持！</translation>
    </message>
    <message>
        <source>Get IMSI</source>
        <translation>获取IMSI</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Get IMSI...</source>
        <translation>&gt;&gt;&gt;获取IMSI...</translation>
    </message>
    <message>
        <source>Get IMSI:Current Model Not Support!</source>
        <translation>获取IMSI：当前型号不支持！</translation>
    </message>
    <message>
        <source>Get TIME</source>
        <translation>读取时间</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Get TIME...</source>
        <translation>&gt;&gt;&gt;读取时间...</translation>
    </message>
    <message>
        <source>Get TIME:Current Model Not Support!</source>
        <translation>读取时间：当前型号不支持！</translation>
    </message>
    <message>
        <source>Set TIME</source>
        <translation>设置时间</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Set TIME...</source>
        <translation>&gt;&gt;&gt;设置时间...</translation>
    </message>
    <message>
        <source>Set TIME:Current Model Not Support!</source>
        <translation>设置时间：当前型号不支持！</translation>
    </message>
    <message>
        <source>Load Parameter: Completed!</source>
        <translation>读取参数：完成！</translation>
    </message>
    <message>
        <source>Save Parameter: Completed!</source>
        <translation>保存参数：完成！</translation>
    </message>
    <message>
        <source> ERROR!</source>
        <translation> 错误！</translation>
    </message>
    <message>
        <source>Load Parameter: Failed!</source>
        <translation>读取参数：失败！</translation>
    </message>
    <message>
        <source>Save Parameter: Exceptional!</source>
        <translation>保存参数：异常！</translation>
    </message>
    <message>
        <source>Save Parameter: Failed!</source>
        <translation>保存参数：失败！</translation>
    </message>
    <message>
        <source>: Failed!</source>
        <translation>：失败！</translation>
    </message>
    <message>
        <source>Ack packet head error!</source>
        <translation>应答包头错误！</translation>
    </message>
    <message>
        <source>Packet head error!</source>
        <translation>数据包头错误！</translation>
    </message>
    <message>
        <source>Ack packet tail error!</source>
        <translation>应答包尾错误！</translation>
    </message>
    <message>
        <source>Packet tail error!</source>
        <translation>数据包尾错误！</translation>
    </message>
    <message>
        <source>Ack packet crc error!</source>
        <translation>应答包CRC校验错误！</translation>
    </message>
    <message>
        <source>Packet crc error!</source>
        <translation>数据包CRC校验错误！</translation>
    </message>
    <message>
        <source>Ack packet length error!</source>
        <translation>应答包长度错误！</translation>
    </message>
    <message>
        <source>Packet length error!</source>
        <translation>数据包长度错误！</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>错误！</translation>
    </message>
    <message>
        <source>Save Parameter</source>
        <translation>保存参数</translation>
    </message>
    <message>
        <source>ERROR: Please select parameter!</source>
        <translation>错误：请选择参数！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Save Parameter,Please Wait...</source>
        <translation>&gt;&gt;&gt;保存参数，请稍候...</translation>
    </message>
    <message>
        <source>Packet head or packet tail or model error!</source>
        <translation>包头、包尾或型号错误！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Load Parameter,Please Wait...</source>
        <translation>&gt;&gt;&gt;读取参数，请稍候...</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Into Configuration: Success!</source>
        <translation>&gt;&gt;&gt;进入配置模式：成功！</translation>
    </message>
    <message>
        <source>Get Version: Success!</source>
        <translation>获取版本：成功！</translation>
    </message>
    <message>
        <source>Operate Mode: Multiple!</source>
        <translation>操作模式：批量！</translation>
    </message>
    <message>
        <source>Operate Mode: Single!</source>
        <translation>操作模式：单台！</translation>
    </message>
    <message>
        <source>Get Command: Success!</source>
        <translation>获取指令列表：成功！</translation>
    </message>
    <message>
        <source>Restore Factory: Success!</source>
        <translation>恢复出厂设置：成功！</translation>
    </message>
    <message>
        <source>Set TIME: Success!</source>
        <translation>设置时间：成功！</translation>
    </message>
    <message>
        <source>Get TIME: Success!</source>
        <translation>读取时间：成功！</translation>
    </message>
    <message>
        <source>Get IMSI: Success!</source>
        <translation>获取IMSI：成功！</translation>
    </message>
    <message>
        <source>Get IMEI: Success!</source>
        <translation>获取IMEI：成功！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Resetting...Please wait till the device is online!</source>
        <translation>&gt;&gt;&gt;正在复位...请等待设备上线！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Please power on the device!</source>
        <translation>&gt;&gt;&gt;请给设备上电！</translation>
    </message>
    <message>
        <source>ERROR: read xml config!</source>
        <translation>错误：读取XML配置失败！</translation>
    </message>
    <message>
        <source>Send Failed: Invalid Hex Data!</source>
        <translation>发送失败：无效的十六进制数据！</translation>
    </message>
    <message>
        <source>Send:</source>
        <translation>发送：</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>字节</translation>
    </message>
    <message>
        <source>Receive:</source>
        <translation>接收：</translation>
    </message>
    <message>
        <source>Serial Port Opened.</source>
        <translation>串口已打开。</translation>
    </message>
    <message>
        <source>Serial Port Closed.</source>
        <translation>串口已关闭。</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Open serial port failed!</source>
        <translation>&gt;&gt;&gt;打开串口失败！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Open serial port success!</source>
        <translation>&gt;&gt;&gt;打开串口成功！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Close serial port failed!</source>
        <translation>&gt;&gt;&gt;关闭串口失败！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Close serial port success!</source>
        <translation>&gt;&gt;&gt;关闭串口成功！</translation>
    </message>
    <message>
        <source>ERROR: save config Parameters!</source>
        <translation>错误：保存配置参数失败！</translation>
    </message>
    <message>
        <source>can not get the zigbee baud rate</source>
        <translation>无法获取ZigBee波特率</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Cannot read file %1</source>
        <translation>无法读取文件 %1</translation>
    </message>
    <message>
        <source>Not a treeindex file</source>
        <translation>不是 treeindex 文件</translation>
    </message>
    <message>
        <source>Multichannel Config</source>
        <translation>多通道配置</translation>
    </message>
    <message>
        <source>: File Error!</source>
        <translation>：文件错误！</translation>
    </message>
    <message>
        <source>Are you sure you want to quit?</source>
        <translation>确定要退出吗？</translation>
    </message>
    <message>
        <source>Tunevane (Telvar Instruments Co., Ltd.  www.telvar.example)</source>
        <translation>Tunevane（泰尔瓦仪器有限公司  www.telvar.example）</translation>
    </message>
    <message>
        <source>Tunevane (Morvane Networks Ltd.  www.morvane.example  +1-555-0142)</source>
        <translation>Tunevane（莫尔万网络有限公司  www.morvane.example  +1-555-0142）</translation>
    </message>
    <message>
        <source>Tunevane (Parlune Telemetry Co., Ltd.  www.parlune.example  +1-555-0178)</source>
        <translation>Tunevane（帕卢恩遥测有限公司  www.parlune.example  +1-555-0178）</translation>
    </message>
    <message>
        <source>
Version %1
</source>
        <translation>
版本 %1
</translation>
    </message>
    <message>
        <source>Homepage www.telvar.example
</source>
        <translation>主页：www.telvar.example
</translation>
    </message>
    <message>
        <source>Homepage www.morvane.example
</source>
        <translation>主页：www.morvane.example
</translation>
    </message>
    <message>
        <source>Homepage www.parlune.example
</source>
        <translation>主页：www.parlune.example
</translation>
    </message>
    <message>
        <source>Copyright (C) 2009-2026 Telvar Instruments Co., Ltd. All rights reserved.
</source>
        <translation>版权所有 (C) 2009-2026 泰尔瓦仪器有限公司，保留所有权利。
</translation>
    </message>
    <message>
        <source>Copyright (C) 2026
</source>
        <translation>版权所有 (C) 2026
</translation>
    </message>
    <message>
        <source>Copyright (C) 2009-2026
</source>
        <translation>版权所有 (C) 2009-2026
</translation>
    </message>
    <message>
        <source>About Tunevane</source>
        <translation>关于 Tunevane</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Check Module Type...</source>
        <translation>&gt;&gt;&gt;检测模块类型...</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Check Card...</source>
        <translation>&gt;&gt;&gt;检测SIM卡...</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Check Signal...</source>
        <translation>&gt;&gt;&gt;检测信号...</translation>
    </message>
    <message>
        <source>Check Module Type: Success!</source>
        <translation>检测模块类型：成功！</translation>
    </message>
    <message>
        <source>Check Module Type: Failed!</source>
        <translation>检测模块类型：失败！</translation>
    </message>
    <message>
        <source>Check Card: Success!</source>
        <translation>检测SIM卡：成功！</translation>
    </message>
    <message>
        <source>Check Card: Failed!</source>
        <translation>检测SIM卡：失败！</translation>
    </message>
    <message>
        <source>Check Signal: Success!</source>
        <translation>检测信号：成功！</translation>
    </message>
    <message>
        <source>Check Signal: Failed!</source>
        <translation>检测信号：失败！</translation>
    </message>
    <message>
        <source>Configuration can be modified now!</source>
        <translation>现在可以修改配置！</translation>
    </message>
    <message>
        <source>Save All Parameter Error</source>
        <translation>保存全部参数错误</translation>
    </message>
    <message>
        <source>AT Test: Success!</source>
        <translation>AT测试：成功！</translation>
    </message>
    <message>
        <source>Close Echo: Success!</source>
        <translation>关闭回显：成功！</translation>
    </message>
    <message>
        <source>Get Operate Mode</source>
        <translation>获取操作模式</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Get Operate Mode...</source>
        <translation>&gt;&gt;&gt;获取操作模式...</translation>
    </message>
    <message>
        <source>Load Parameter: Success!</source>
        <translation>读取参数：成功！</translation>
    </message>
    <message>
        <source>Load Parameter: Exceptional!</source>
        <translation>读取参数：异常！</translation>
    </message>
    <message>
        <source>svae all paramter success</source>
        <translation>保存全部参数成功</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Export Parameter...</source>
        <translation>&gt;&gt;&gt;导出参数...</translation>
    </message>
    <message>
        <source>Export Parameter: Success!</source>
        <translation>导出参数：成功！</translation>
    </message>
    <message>
        <source>Export Parameter: Failed!</source>
        <translation>导出参数：失败！</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Import Parameter...</source>
        <translation>&gt;&gt;&gt;导入参数...</translation>
    </message>
    <message>
        <source>Import Parameter: Success!</source>
        <translation>导入参数：成功！</translation>
    </message>
    <message>
        <source>Import Parameter: Failed!</source>
        <translation>导入参数：失败！</translation>
    </message>
    <message>
        <source>Extensible Markup Language(*.xml)</source>
        <translation>可扩展标记语言(*.xml)</translation>
    </message>
    <message>
        <source>click</source>
        <translation>点击</translation>
    </message>
    <message>
        <source>ERROR: the value of %1 is longer than %2 bytes, nothing sent!</source>
        <translation>错误：%1的值超过%2字节，未发送任何数据！</translation>
    </message>
    <message>
        <source>ERROR: can not reopen the serial port at %1, the zigbee baud rate scan has ended!</source>
        <translation>错误：无法以%1重新打开串口，ZigBee波特率扫描已结束！</translation>
    </message>
    <message>
        <source>Channel Parameter: Busy, try again when the operation has ended!</source>
        <translation>通道参数：正忙，请在当前操作结束后重试！</translation>
    </message>
    <message>
        <source>The saved Send Area text is longer than %1 characters and was not restored.</source>
        <translation>保存的发送区文本超过 %1 个字符，未恢复。</translation>
    </message>
    <message>
        <source>&gt;&gt;&gt;Serial port lost, the device is gone! Press Close.</source>
        <translation>&gt;&gt;&gt;串口已丢失，设备已断开！请点击“关闭”。</translation>
    </message>
    <message>
        <source>Serial Port Lost.</source>
        <translation>串口已丢失。</translation>
    </message>
    <message>
        <source>The Send Area text is longer than %1 characters and is not kept in the settings: the next start shows an empty Send Area.</source>
        <translation>发送区文本超过 %1 个字符，不保存到设置中：下次启动时发送区为空。</translation>
    </message>
</context>
<context>
    <name>PF_Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Start Group:</source>
        <translation>起始组：</translation>
    </message>
    <message>
        <source>End Group:</source>
        <translation>结束组：</translation>
    </message>
    <message>
        <source>Number Of Elements:</source>
        <translation>元素数量：</translation>
    </message>
    <message>
        <source>Node Level:</source>
        <translation>节点层级：</translation>
    </message>
    <message>
        <source>Save</source>
        <comment>save debug</comment>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Extensible Markup Language(*.xml)</source>
        <translation>可扩展标记语言(*.xml)</translation>
    </message>
    <message>
        <source>Element_%1</source>
        <translation>元素_%1</translation>
    </message>
    <message>
        <source>With Node Level 0 the generated row is the whole file, so exactly one row element can be written, not %1. Set Node Level to 1 or more, or generate a single row.</source>
        <translation>节点层级为 0 时，生成的行就是整个文件，因此只能写入一个行元素，而不是 %1 个。请将节点层级设为 1 或更大，或只生成一行。</translation>
    </message>
    <message>
        <source>The Node Name &quot;%1&quot; (%2, group %3) is not a valid XML element name. A name starts with a letter or &quot;_&quot; and holds no blanks, colons or other signs besides &quot;-&quot;, &quot;.&quot; and &quot;_&quot;.</source>
        <translation>节点名称“%1”（%2，第 %3 组）不是有效的 XML 元素名。名称须以字母或“_”开头，不能含空格、冒号，也不能含“-”、“.”、“_”以外的其他符号。</translation>
    </message>
    <message>
        <source>The %1 field (%2) holds the character %3, which an XML file cannot hold. Remove it from the field.</source>
        <translation>%1 字段（%2）含有字符 %3，XML 文件无法保存该字符。请从该字段中删除它。</translation>
    </message>
</context>
<context>
    <name>PF_Dialog_Element</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Node Name:</source>
        <translation>节点名称：</translation>
    </message>
    <message>
        <source>Node Editor:</source>
        <translation>节点编辑器：</translation>
    </message>
    <message>
        <source>check:</source>
        <translation>勾选(check)：</translation>
    </message>
    <message>
        <source>name:</source>
        <translation>名称(name)：</translation>
    </message>
    <message>
        <source>value:</source>
        <translation>值(value)：</translation>
    </message>
    <message>
        <source>description:</source>
        <translation>描述(description)：</translation>
    </message>
    <message>
        <source>command:</source>
        <translation>命令(command)：</translation>
    </message>
    <message>
        <source>timeout:</source>
        <translation>超时(timeout)：</translation>
    </message>
    <message>
        <source>timewait:</source>
        <translation>等待(timewait)：</translation>
    </message>
    <message>
        <source>ackok:</source>
        <translation>成功应答(ackok)：</translation>
    </message>
    <message>
        <source>ackerror:</source>
        <translation>错误应答(ackerror)：</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Load Error</source>
        <translation>加载错误</translation>
    </message>
    <message>
        <source>the attribute &quot;%1&quot; of %2</source>
        <translation>%2 的属性“%1”</translation>
    </message>
    <message>
        <source>the text in %1</source>
        <translation>%1 中的文本</translation>
    </message>
    <message>
        <source>it would nest deeper than %1 levels</source>
        <translation>嵌套将超过 %1 层</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>大于 %1 字节</translation>
    </message>
    <message>
        <source>nested deeper than %1 levels</source>
        <translation>嵌套超过 %1 层</translation>
    </message>
    <message>
        <source>it would be larger than %1 bytes</source>
        <translation>文件将大于 %1 字节</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>保存错误</translation>
    </message>
    <message>
        <source>%1 holds the character %2, which an XML file cannot hold</source>
        <translation>%1 含有字符 %2，XML 文件无法保存该字符</translation>
    </message>
    <message>
        <source>the document</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>holds a document type declaration</source>
        <translation>含有文档类型声明</translation>
    </message>
    <message>
        <source>it would hold a document type declaration</source>
        <translation>将含有文档类型声明</translation>
    </message>
</context>
</TS>
