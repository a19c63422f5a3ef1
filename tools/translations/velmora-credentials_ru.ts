<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>ToolText</name>
    <message>
        <source>Press Enter to close this window.</source>
        <translation>Нажмите Enter, чтобы закрыть это окно.</translation>
    </message>
    <message>
        <source>                    (from a command prompt run as administrator) the file under
                    %PROGRAMDATA%, for check the station&apos;s file alone</source>
        <translation>                    и clear (из командной строки, запущенной от имени администратора)
                    файл в %PROGRAMDATA%, для check только файл станции</translation>
    </message>
    <message>
        <source>A user name or password must be text of at most 32,767 characters that the sign-in field
can hold (UTF-8 on standard input): no NUL, and no control characters in the name other
than tab.</source>
        <translation>Имя пользователя и пароль должны быть текстом не длиннее 32 767 символов, который вмещает
поле входа (на стандартном вводе в UTF-8): без NUL, а в имени и без управляющих символов,
кроме табуляции.</translation>
    </message>
    <message>
        <source>  2  usage error, no input (Ctrl+Z), or a user name or password the sign-in field cannot hold</source>
        <translation>  2  ошибка в вызове, нет ввода (Ctrl+Z), или имя или пароль, которые поле входа не вмещает</translation>
    </message>
    <message>
        <source>Ended at a prompt by Ctrl+C, Ctrl+Break or closing the console, the tool restores the
console&apos;s echo, changes nothing and ends as Windows ends it.</source>
        <translation>Если вопрос прерван нажатием Ctrl+C, Ctrl+Break или закрытием консоли, программа
восстанавливает отображение ввода в консоли, ничего не меняет и завершается так, как её
завершает Windows.</translation>
    </message>
    <message>
        <source>  %PROGRAMDATA%\Velmora\velmora.conf  the station&apos;s (C:\ProgramData by default); a folder
                                       the tool creates there can be changed by
                                       administrators only and read by every user
  %APPDATA%\Velmora\velmora.conf      the user&apos;s, in the user&apos;s own profile
The station&apos;s file, when it is there, is the one used, else the user&apos;s. A file that is there
in any form but does not hold a usable user name and password hash refuses every sign-in;
only when there is none at all does sign-in accept two empty fields.</source>
        <translation>  %PROGRAMDATA%\Velmora\velmora.conf  файл станции (по умолчанию C:\ProgramData); папку,
                                       которую создаёт программа, могут менять только
                                       администраторы, а читать любой пользователь
  %APPDATA%\Velmora\velmora.conf      файл пользователя, в его собственном профиле
Действует файл станции, если он есть, а если нет, файл пользователя. Файл, который есть
в каком угодно виде, но не содержит пригодных имени пользователя и хеша пароля, отклоняет
любой вход; только когда файла нет совсем, вход принимает два пустых поля.</translation>
    </message>
    <message>
        <source>A user name or password must be UTF-8 text of at most 32,767 characters that the sign-in
field can hold: no NUL, and no control characters in the name other than tab.</source>
        <translation>Имя пользователя и пароль должны быть текстом UTF-8 не длиннее 32 767 символов, который
вмещает поле входа: без NUL, а в имени и без управляющих символов, кроме табуляции.</translation>
    </message>
    <message>
        <source>  2  usage error, no input, or a user name or password the sign-in field cannot hold</source>
        <translation>  2  ошибка в вызове, нет ввода, или имя или пароль, которые поле входа не вмещает</translation>
    </message>
    <message>
        <source>Ended at a prompt by Ctrl-C or SIGINT, SIGTERM, SIGHUP or SIGQUIT, the tool restores the
terminal&apos;s echo, changes nothing and ends by that signal.</source>
        <translation>Если вопрос прерван нажатием Ctrl-C или сигналом SIGINT, SIGTERM, SIGHUP или SIGQUIT,
программа восстанавливает отображение ввода в терминале, ничего не меняет и завершается
этим сигналом.</translation>
    </message>
    <message>
        <source>Usage: velmora-credentials COMMAND [OPTIONS]

Sets the operator user name and password that the program&apos;s sign-in accepts. Without a
setting, sign-in accepts only two empty fields.

Commands:
  set      ask for the user name and for the password twice (without echo), and store the
           name with an Argon2id hash of the password; the password is never stored
  clear    remove the settings file, so that sign-in accepts two empty fields again
  check    say which setting applies and whether it is usable, and if not, why
  prepare  create the settings folder, with its rights, and set nothing: an installer's
           step, so that no one else can put a file there first

Options:
  --system          the station&apos;s setting instead of the user&apos;s own: for set and clear
%1
  --user NAME       with set: the user name, instead of asking for it
  --password-stdin  with set: read the password from the first line of standard input
  -h, --help        show this text

%2

Exit status:
  0  done; for check: a usable setting applies
  1  check: no setting, so sign-in accepts only two empty fields
%3
  3  check: a setting is there but unusable, so every sign-in is refused
  4  the setting could not be written or removed, or the passwords differed
%4

Files:
%5
</source>
        <translation>Использование: velmora-credentials КОМАНДА [ПАРАМЕТРЫ]

Задаёт имя пользователя и пароль оператора, которые принимает вход в программу. Без
настройки вход принимает только два пустых поля.

Команды:
  set      спросить имя пользователя и дважды пароль (без отображения) и сохранить
           имя с хешем пароля Argon2id; сам пароль не сохраняется никогда
  clear    удалить файл настройки, чтобы вход снова принимал два пустых поля
  check    сказать, какая настройка действует и пригодна ли она, а если нет, то почему
  prepare  создать папку настройки с её правами, ничего не задавая: шаг установки, чтобы
           никто другой не положил туда файл раньше

Параметры:
  --system          настройка станции вместо собственной настройки пользователя: для set
%1
  --user ИМЯ        для set: имя пользователя, вместо вопроса о нём
  --password-stdin  для set: прочитать пароль из первой строки стандартного ввода
  -h, --help        показать этот текст

%2

Код завершения:
  0  готово; для check: действует пригодная настройка
  1  check: настройки нет, и вход принимает только два пустых поля
%3
  3  check: настройка есть, но непригодна, и любой вход отклоняется
  4  настройку не удалось записать или удалить, или пароли не совпали
%4

Файлы:
%5
</translation>
    </message>
    <message>
        <source>its folder cannot be searched (%1)</source>
        <translation>его папку нельзя просмотреть (%1)</translation>
    </message>
    <message>
        <source>something other than a folder stands where its folder should be</source>
        <translation>на месте его папки находится не папка</translation>
    </message>
    <message>
        <source>it is a symbolic link to nothing</source>
        <translation>это символьная ссылка в никуда</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>it cannot be read (%1)</source>
        <translation>его нельзя прочитать (%1)</translation>
    </message>
    <message>
        <source>it is too large to be a setting</source>
        <translation>он слишком велик для настройки</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>он пуст</translation>
    </message>
    <message>
        <source>it is not UTF-8 text</source>
        <translation>это не текст UTF-8</translation>
    </message>
    <message>
        <source>line %1 is not part of an [OperatorCredentials] setting</source>
        <translation>строка %1 не относится к настройке [OperatorCredentials]</translation>
    </message>
    <message>
        <source>it has no user name</source>
        <translation>в нём нет имени пользователя</translation>
    </message>
    <message>
        <source>it has no password hash</source>
        <translation>в нём нет хеша пароля</translation>
    </message>
    <message>
        <source>the password hash is not an Argon2id hash string</source>
        <translation>хеш пароля не является строкой хеша Argon2id</translation>
    </message>
    <message>
        <source>the password hash asks for m=%1 (KiB), t=%2, p=%3, past the most accepted, m=%4, t=%5, p=%6</source>
        <translation>хеш пароля требует m=%1 (КиБ), t=%2, p=%3, больше наибольших допустимых m=%4, t=%5, p=%6</translation>
    </message>
    <message>
        <source>cannot create the folder %1 (%2)</source>
        <translation>не удаётся создать папку %1 (%2)</translation>
    </message>
    <message>
        <source>%1 is a symbolic link or not a folder; it is not followed. Put a folder there</source>
        <translation>%1 — символьная ссылка или не папка; по ней не переходят. Поместите туда папку</translation>
    </message>
    <message>
        <source>cannot open the folder %1 (%2)</source>
        <translation>не удаётся открыть папку %1 (%2)</translation>
    </message>
    <message>
        <source>cannot write %1 (%2)</source>
        <translation>не удаётся записать %1 (%2)</translation>
    </message>
    <message>
        <source>cannot put the new setting in place at %1 (%2)</source>
        <translation>не удаётся поставить новую настройку на место %1 (%2)</translation>
    </message>
    <message>
        <source>cannot remove %1 (%2)</source>
        <translation>не удаётся удалить %1 (%2)</translation>
    </message>
    <message>
        <source>the password holds a NUL character, which the sign-in field cannot take</source>
        <translation>пароль содержит символ NUL, который поле входа не принимает</translation>
    </message>
    <message>
        <source>the password is not UTF-8 text</source>
        <translation>пароль не является текстом UTF-8</translation>
    </message>
    <message>
        <source>the password is longer than the 32,767 characters the sign-in field holds</source>
        <translation>пароль длиннее 32 767 символов, которые вмещает поле входа</translation>
    </message>
    <message>
        <source>Note: the setting in %1 is the one the program uses.</source>
        <translation>Примечание: программа использует настройку из %1.</translation>
    </message>
    <message>
        <source>Operator user name: </source>
        <translation>Имя пользователя оператора: </translation>
    </message>
    <message>
        <source>no terminal to ask for the user name; give it with --user</source>
        <translation>нет терминала, чтобы спросить имя пользователя; укажите его в --user</translation>
    </message>
    <message>
        <source>no input for the user name; nothing was changed</source>
        <translation>имя пользователя не введено; ничего не изменено</translation>
    </message>
    <message>
        <source>the sign-in field cannot hold this user name (UTF-8, at most 32,767 characters, no control characters but tab); nothing was changed</source>
        <translation>поле входа не вмещает такое имя пользователя (UTF-8, не длиннее 32 767 символов, без управляющих символов, кроме табуляции); ничего не изменено</translation>
    </message>
    <message>
        <source>no password on standard input</source>
        <translation>на стандартном вводе нет пароля</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Пароль: </translation>
    </message>
    <message>
        <source>no terminal to ask for the password; use --password-stdin</source>
        <translation>нет терминала, чтобы спросить пароль; используйте --password-stdin</translation>
    </message>
    <message>
        <source>Password again: </source>
        <translation>Пароль ещё раз: </translation>
    </message>
    <message>
        <source>no input for the password; nothing was changed</source>
        <translation>пароль не введён; ничего не изменено</translation>
    </message>
    <message>
        <source>the two passwords differ; nothing was changed</source>
        <translation>пароли не совпадают; ничего не изменено</translation>
    </message>
    <message>
        <source>%1; nothing was changed</source>
        <translation>%1; ничего не изменено</translation>
    </message>
    <message>
        <source>the password could not be hashed (out of memory?); nothing was changed</source>
        <translation>не удалось вычислить хеш пароля (не хватает памяти?); ничего не изменено</translation>
    </message>
    <message>
        <source>Operator credentials set in %1</source>
        <translation>Учётные данные оператора заданы в %1</translation>
    </message>
    <message>
        <source>Settings folder ready: %1</source>
        <translation>Папка настройки готова: %1</translation>
    </message>
    <message>
        <source>Operator credentials cleared: %1 removed</source>
        <translation>Учётные данные оператора сброшены: %1 удалён</translation>
    </message>
    <message>
        <source>No operator credentials in %1; nothing to clear</source>
        <translation>В %1 нет учётных данных оператора; сбрасывать нечего</translation>
    </message>
    <message>
        <source>Not set: sign-in accepts only two empty fields.</source>
        <translation>Не заданы: вход принимает только два пустых поля.</translation>
    </message>
    <message>
        <source>Set in %1 for the user name &quot;%2&quot;; the password hash is well-formed.</source>
        <translation>Заданы в %1 для имени пользователя «%2»; хеш пароля правильный.</translation>
    </message>
    <message>
        <source>Present in %1 but unusable: %2. Every sign-in is refused.</source>
        <translation>Есть в %1, но непригодны: %2. Любой вход отклоняется.</translation>
    </message>
    <message>
        <source>the hashing library could not start</source>
        <translation>не удалось запустить библиотеку хеширования</translation>
    </message>
    <message>
        <source>unknown option %1 (see --help)</source>
        <translation>неизвестный параметр %1 (см. --help)</translation>
    </message>
    <message>
        <source>unknown command %1 (see --help)</source>
        <translation>неизвестная команда %1 (см. --help)</translation>
    </message>
    <message>
        <source>                    (as root) the file under /etc/xdg, for check the station&apos;s files
                    alone</source>
        <translation>                    и clear (от root) файл в /etc/xdg, для check только файлы
                    станции</translation>
    </message>
    <message>
        <source>  /etc/xdg/Velmora/velmora.conf          the station&apos;s, mode 0644 in a folder of mode 0755;
                                          it binds every account, whatever the environment
  $XDG_CONFIG_DIRS/Velmora/velmora.conf  further station files, looked at after it, in order
  $XDG_CONFIG_HOME/Velmora/velmora.conf  the user&apos;s (~/.config by default), mode 0600 in a
                                          folder of mode 0700
The first station file that is there is the one used, else the user&apos;s. A file that is there in
any form but does not hold a usable user name and password hash refuses every sign-in; only
when there is none at all does sign-in accept two empty fields.</source>
        <translation>  /etc/xdg/Velmora/velmora.conf          файл станции, режим 0644 в папке с режимом 0755;
                                          действует для всех учётных записей, что бы ни
                                          говорило окружение
  $XDG_CONFIG_DIRS/Velmora/velmora.conf  другие файлы станции, просматриваются после него
                                          по порядку
  $XDG_CONFIG_HOME/Velmora/velmora.conf  файл пользователя (по умолчанию ~/.config), режим
                                          0600 в папке с режимом 0700
Действует первый имеющийся файл станции, а если его нет, файл пользователя. Файл, который
есть в каком угодно виде, но не содержит пригодных имени пользователя и хеша пароля,
отклоняет любой вход; только когда файла нет совсем, вход принимает два пустых поля.</translation>
    </message>
    <message>
        <source>it begins with a byte order mark; save it as UTF-8 without one</source>
        <translation>он начинается с метки порядка байтов; сохраните его в UTF-8 без неё</translation>
    </message>
    <message>
        <source>line %1 is not of the form Key=Value</source>
        <translation>строка %1 не имеет вида Ключ=Значение</translation>
    </message>
    <message>
        <source>line %1 sets a key other than UserName and PasswordHash</source>
        <translation>строка %1 задаёт ключ, отличный от UserName и PasswordHash</translation>
    </message>
    <message>
        <source>line %1 sets a key that an earlier line already set</source>
        <translation>строка %1 задаёт ключ, который уже задан строкой выше</translation>
    </message>
    <message>
        <source>the value on line %1 is not plain text (a list, a typed value, a stray quote or an unknown escape)</source>
        <translation>значение в строке %1 не является простым текстом (список, типизированное значение, лишняя кавычка или неизвестная escape-последовательность)</translation>
    </message>
    <message>
        <source>the user name cannot be typed in the sign-in field (a control character other than tab, or longer than 32,767 characters)</source>
        <translation>имя пользователя нельзя ввести в поле входа (управляющий символ, кроме табуляции, или длиннее 32 767 символов)</translation>
    </message>
    <message>
        <source>cannot give the folder %1 its mode (%2)</source>
        <translation>не удалось задать режим папки %1 (%2)</translation>
    </message>
    <message>
        <source>Note: an empty user name and password are what sign-in accepts when nothing is set; &quot;velmora-credentials clear&quot; removes the setting instead.</source>
        <translation>Примечание: пустые имя пользователя и пароль вход принимает и без настройки; вместо этого настройку удаляет «velmora-credentials clear».</translation>
    </message>
    <message>
        <source>Note: the password is empty: sign-in takes the user name with an empty password field.</source>
        <translation>Примечание: пароль пустой: вход принимает имя пользователя при пустом поле пароля.</translation>
    </message>
    <message>
        <source>; the station&apos;s setting is changed from a prompt run as administrator</source>
        <translation>; настройку станции меняют из командной строки, запущенной от имени администратора</translation>
    </message>
    <message>
        <source>; the station&apos;s setting is changed as root</source>
        <translation>; настройку станции меняют от root</translation>
    </message>
    <message>
        <source>Set in %1 for the user name &quot;%2&quot;, but checking a password against its hash needs %3 MiB of memory, more than this process may use. Every sign-in is refused.</source>
        <translation>Заданы в %1 для имени пользователя «%2», но проверка пароля по его хешу требует %3 МиБ памяти, больше, чем доступно этому процессу. Любой вход отклоняется.</translation>
    </message>
</context>
</TS>
