<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A few translations for the language tests; app_zh_test.qm is made from
     this file with: lrelease app_zh_test.ts -qm app_zh_test.qm -->
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message><source>English</source><translation>英文</translation></message>
    <message><source>Log</source><translation>日志</translation></message>
    <message><source>Data</source><translation>数据</translation></message>
    <message><source>Send as HEX</source><translation>十六进制发送</translation></message>
    <message><source>Serial Port Closed.</source><translation>串口已关闭。</translation></message>
    <message><source>Tunevane (Telvar Instruments Co., Ltd.  www.telvar.example)</source><translation>Tunevane（泰尔瓦仪器有限公司  www.telvar.example）</translation></message>
</context>
</TS>
