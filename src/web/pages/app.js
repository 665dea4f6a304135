'use strict';
// The station's page: the plant, one inverter, the energy list. Reads the JSON API, follows
// the live updates; sends no command.

const state = { texts: {}, plant: null, tiles: new Map(), charts: {}, view: '', live: null, health: new Map() };

function t(key) { return state.texts[key] || ''; }
function $(id) { return document.getElementById(id); }
async function getJson(path) {
  const r = await fetch(path, { credentials: 'same-origin' });
  if (!r.ok) throw new Error(path + ': ' + r.status);
  return r.json();
}
function fixed(x, places) { return x === null || x === undefined ? '-' : String(+x.toFixed(places)); }

async function loadTexts(lang) {
  const q = lang ? '?lang=' + lang : '';
  const answer = await getJson('/api/texts' + q);
  state.texts = answer.texts;
  $('lang').value = String(answer.lang);
  document.querySelectorAll('[data-t]').forEach(e => { e.textContent = t(e.dataset.t); });
  if (state.plant) showPlant(state.plant);
  state.tiles.forEach(showTile);
  showFaults();
}

function showPlant(p) {
  state.plant = p;
  $('p-power').textContent = fixed(p.power_w, 2);
  $('p-today').textContent = fixed(p.energy_today_kwh, 4);
  $('p-month').textContent = fixed(p.energy_month_kwh, 4);
  $('p-year').textContent = fixed(p.energy_year_kwh, 4);
  $('p-total').textContent = fixed(p.energy_total_kwh, 4);
  $('i-today').textContent = p.income.today;
  $('i-month').textContent = p.income.month;
  $('i-year').textContent = p.income.year;
  $('i-total').textContent = p.income.total;
  $('s-coal').textContent = p.savings_t.coal;
  $('s-co2').textContent = p.savings_t.co2;
  $('s-so2').textContent = p.savings_t.so2;
  $('s-no2').textContent = p.savings_t.no2;
  $('p-modem-id').textContent = p.modem_id;
  $('p-modem').textContent = t(p.modem === 'connected' ? '1212' : '1213');
  $('p-recording').textContent = t(p.recording === 'ok' ? '1215' : '1216');
  $('p-cycle').textContent = p.last_cycle ? p.last_cycle.replace('T', ' ') : '-';
  $('p-count').textContent = p.inverters;
  $('p-answering').textContent = p.answering;
}

const stateNumber = { On: 0, Off: 1, Fault: 2, Null: 3 };

function showTile(tile) {
  let e = document.getElementById('tile-' + tile.slot);
  if (!e) {
    e = document.createElement('a');
    e.id = 'tile-' + tile.slot;
    e.innerHTML = '<div class="id"></div><div class="power"></div><div class="state"></div>';
    $('grid').appendChild(e);
  }
  e.href = '#/inverter/' + tile.id;
  e.className = 'tile s' + stateNumber[tile.state] + (tile.available ? '' : ' silent');
  e.dataset.id = tile.id;
  e.dataset.power = tile.power_w;
  // An inverter that is not in line with its peers carries the window's mark.
  const health = state.health.get(tile.id);
  const mark = health ? healthMark[health.class] : undefined;
  e.querySelector('.id').textContent = tile.id;
  if (mark) {
    const m = document.createElement('span');
    m.className = 'mark';
    m.textContent = mark;
    m.title = health.class_text + ': ' + health.reason;
    e.querySelector('.id').appendChild(m);
  }
  e.querySelector('.power').textContent = fixed(tile.power_w, 2) + ' W';
  e.querySelector('.state').textContent =
    t('state' + stateNumber[tile.state]) + (tile.available ? '' : ' (' + t('1241') + ')');
}

const healthMark = { low: 'L', dead: 'D', intermittent: 'I', unknown: '?' };

// The station's judgement of each inverter against its peers: the ones to check, worst first.
async function loadHealth() {
  const h = await getJson('/api/health?lang=' + $('lang').value);
  state.health = new Map(h.inverters.map(x => [x.id, x]));
  state.healthLabel = h.label;
  $('health-title').textContent = h.title;
  const list = $('health');
  list.textContent = '';
  if (h.not_yet) {
    const li = document.createElement('li');
    li.textContent = h.not_yet;
    list.appendChild(li);
  }
  h.inverters.filter(x => x.class !== 'ok').forEach(x => {
    const li = document.createElement('li');
    const a = document.createElement('a');
    a.href = '#/inverter/' + x.id;
    a.textContent = x.id + ' ' + x.class_text;
    li.appendChild(a);
    li.appendChild(document.createTextNode(': ' + x.reason));
    list.appendChild(li);
  });
  state.tiles.forEach(showTile);
}

function showFaults() {
  const list = $('faults');
  list.textContent = '';
  const faults = [...state.tiles.values()].filter(x => x.state === 'Fault');
  if (!faults.length) {
    const li = document.createElement('li');
    li.textContent = t('1210');
    list.appendChild(li);
  }
  faults.forEach(x => {
    const li = document.createElement('li');
    li.textContent = x.id;
    list.appendChild(li);
  });
}

function takeTiles(message) {
  if (message.all || (message.count !== undefined && message.count < state.tiles.size)) {
    state.tiles.clear();
    $('grid').textContent = '';
  }
  message.tiles.forEach(x => { state.tiles.set(x.slot, x); showTile(x); });
  showFaults();
  if (message.plant) showPlant(message.plant);
  // The inverter shown follows its answers too.
  if (state.view === 'inverter' && message.tiles.some(x => x.id === state.inverter))
    showInverterValues(state.inverter).catch(console.error);
}

async function connectLive() {
  let token = '';
  try { token = (await getJson('/api/live-token')).token; } catch (e) { /* no login */ }
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/live');
  state.live = ws;
  ws.onopen = () => { if (token) ws.send(token); };
  ws.onmessage = ev => {
    const m = JSON.parse(ev.data);
    if (m.type === 'tiles') takeTiles(m);
    if (m.type === 'cycle') {
      document.body.dataset.cycle = m.last_cycle;
      loadHealth().catch(console.error);
      if (state.view === 'inverter') loadCharts(state.inverter);
    }
  };
  ws.onclose = () => setTimeout(connectLive, 3000);
}

function chart(id, type, labels, datasets) {
  if (state.charts[id]) {
    state.charts[id].data.labels = labels;
    state.charts[id].data.datasets = datasets;
    state.charts[id].update('none');
    return;
  }
  state.charts[id] = new Chart($(id), {
    type, data: { labels, datasets },
    options: { animation: false, responsive: true, maintainAspectRatio: false,
               plugins: { legend: { labels: { color: '#ddd' } } },
               scales: { x: { ticks: { color: '#bbb' } }, y: { ticks: { color: '#bbb' }, beginAtZero: true } } }
  });
}

function stationDay() {
  const cycle = state.plant && state.plant.last_cycle;
  if (cycle) return cycle.slice(0, 10);
  const d = new Date();
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

async function loadCharts(id) {
  const day = stationDay();
  const q = '&id=' + encodeURIComponent(id);
  const power = await getJson('/api/history/day?date=' + day + q);
  chart('day-chart', 'line', power.points.map(p => p.time),
        [{ label: t('1201') + ' (W)', data: power.points.map(p => p.power_w), borderColor: '#ff8b17', pointRadius: 2 }]);
  document.body.dataset.dayPoints = power.points.length;
  const month = await getJson('/api/history/month?month=' + day.slice(0, 7) + q);
  chart('month-chart', 'bar', month.days.map(d => d.day.slice(8)),
        [{ label: t('1246') + ' (kWh)', data: month.days.map(d => d.energy_kwh), backgroundColor: '#53c5d5' }]);
  const measures = [['dc_voltage', '1230', '#e53935'], ['dc_current', '1231', '#8e24aa'],
                    ['ac_voltage', '1232', '#43a047'], ['ac_current', '1233', '#fdd835']];
  const sets = [];
  let labels = [];
  for (const [m, text, colour] of measures) {
    const r = await getJson('/api/history/day?date=' + day + q + '&measure=' + m);
    labels = r.points.map(p => p.time);
    sets.push({ label: t(text), data: r.points.map(p => p.value), borderColor: colour, pointRadius: 1 });
  }
  chart('measure-chart', 'line', labels, sets);
}

async function showInverterValues(id) {
  const x = await getJson('/api/inverters/' + encodeURIComponent(id));
  $('inv-title').textContent = x.id + ' ' + x.model;
  const rows = [['1236', t('state' + stateNumber[x.state])], ['1201', fixed(x.power_w, 2) + ' W'],
                ['1202', fixed(x.energy_today_kwh, 4) + ' kWh'], ['1205', fixed(x.energy_total_kwh, 4) + ' kWh'],
                ['1230', fixed(x.dc_voltage_v, 2) + ' V'], ['1231', fixed(x.dc_current_a, 2) + ' A'],
                ['1232', fixed(x.ac_voltage_v, 2) + ' V'], ['1233', fixed(x.ac_current_a, 2) + ' A'],
                ['1234', x.temperature_c === null ? '-' : x.temperature_c + ' °C'], ['1235', x.limit_pct + ' %']];
  const health = state.health.get(x.id);
  if (health) rows.push([state.healthLabel, health.class_text + ': ' + health.reason]);
  const panel = $('inv-values');
  panel.textContent = '';
  rows.forEach(([k, v]) => {
    const d = document.createElement('div');
    d.innerHTML = '<span></span>: <b></b>';
    d.firstChild.textContent = /^\d+$/.test(k) ? t(k) : k;
    d.lastChild.textContent = v;
    panel.appendChild(d);
  });
}

async function showInverter(id) {
  state.inverter = id;
  await showInverterValues(id);
  await loadCharts(id);
}

async function showEnergy() {
  const kind = $('energy-kind').value;
  let period = $('energy-period').value.trim();
  const day = stationDay();
  if (!period) period = kind === 'day' ? day.slice(0, 7) : kind === 'month' ? day.slice(0, 4) : 'all';
  $('energy-period').value = period;
  $('csv').href = '/api/energy.csv?period=' + encodeURIComponent(period);
  $('xls').href = '/api/energy.xls?period=' + encodeURIComponent(period);
  const list = await getJson('/api/energy?period=' + encodeURIComponent(period));
  const table = $('energy-table');
  table.textContent = '';
  const head = table.insertRow();
  ['ID', ...list.columns, t('1205')].forEach(c => { const th = document.createElement('th'); th.textContent = c; head.appendChild(th); });
  list.rows.forEach(r => {
    const tr = table.insertRow();
    [r.id, ...r.energy_kwh, r.subtotal_kwh].forEach(v => { tr.insertCell().textContent = v === null ? '' : v; });
  });
  const total = table.insertRow();
  [t('1205'), ...list.totals_kwh, list.total_kwh].forEach(v => { total.insertCell().textContent = v === null ? '' : v; });
}

function route() {
  const h = location.hash || '#/';
  const inverter = h.match(/^#\/inverter\/([0-9A-Fa-f]{4})$/);
  state.view = inverter ? 'inverter' : h === '#/energy' ? 'energy' : 'plant';
  $('plant-view').hidden = state.view !== 'plant';
  $('inverter-view').hidden = state.view !== 'inverter';
  $('energy-view').hidden = state.view !== 'energy';
  if (inverter) showInverter(inverter[1].toUpperCase()).catch(console.error);
  if (state.view === 'energy') showEnergy().catch(console.error);
}

async function start() {
  const lang = localStorage.getItem('qzm-lang');
  await loadTexts(lang);
  $('lang').onchange = () => {
    localStorage.setItem('qzm-lang', $('lang').value);
    loadTexts($('lang').value).then(loadHealth).catch(console.error);
  };
  $('energy-kind').onchange = () => { $('energy-period').value = ''; showEnergy().catch(console.error); };
  $('energy-form').onsubmit = ev => { ev.preventDefault(); showEnergy().catch(console.error); };
  showPlant(await getJson('/api/plant'));
  const list = await getJson('/api/inverters');
  takeTiles({ all: true, tiles: list.map((x, i) => ({ slot: i + 1, id: x.id, state: x.state, available: x.available,
                                                       power_w: x.power_w, energy_today_kwh: x.energy_today_kwh })) });
  await loadHealth();
  window.addEventListener('hashchange', route);
  route();
  connectLive();
}
start().catch(console.error);
