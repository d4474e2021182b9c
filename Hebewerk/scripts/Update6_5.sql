-- Schema update to minor version 5. Each task runs in a transaction of its own
-- and is safe to run again after a failure.

---TASK: Einzelkontakt um Methoden&Inhalte erweitern.
execute block as
begin
  if (not exists (select 1 from rdb$relation_fields where rdb$relation_name = 'EINZELKONTAKT' and rdb$field_name = 'METHODEN')) then
    execute statement 'alter table Einzelkontakt add Methoden varchar(200) default ''''';
end

---TASK: Versionsinformation aktualisieren.
Update Versioninfo set Wert=5 where Id = 1;
