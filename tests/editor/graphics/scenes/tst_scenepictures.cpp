// Every built-in scene, a scene of all the light kinds with a tagline and a
// logo scene, drawn at several times and two sizes: the pictures are kept as
// digests so a faster renderer must draw exactly the same pixels.
#include "editor/graphics/scenes/scenedesign.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace editor;

namespace {

// One expected picture. Scene id, height and time together form the key that samePixels() searches
// for, and the digest is the lower-case hex SHA-1 of the pixels that digest() paints for them.
struct Recorded
{
    const char *scene;
    int height;
    // Compared with == in samePixels(), so a time here must be written as the same decimal value
    // as in samePixels_data(); 7.8 matches 7.8 exactly, but a computed near miss would not.
    double t;
    const char *digest;
};

// clang-format off
const Recorded kRecorded[] = {
    {"scene-network", 1080, 0.5, "b80fc85d54e305f609112e5048b45a35c56f66bd"},
    {"scene-network", 1080, 3, "9b4f1e7ea7429afecb22e16f2d392b681a456f68"},
    {"scene-network", 1080, 5, "1ab62c46552f831dde6f05468d35ff0515057f08"},
    {"scene-network", 1080, 6, "91aabf231e87fb81c121424cd3bf4c596a753dc2"},
    {"scene-network", 720, 0.5, "e63a0973c04cc3ba899afa24b56370911c76b1fe"},
    {"scene-network", 720, 3, "d80abf524f423502e4f8637ae00c6809d6f45d91"},
    {"scene-network", 720, 5, "72f57b16a25e155592c74d32ad52137eeae8862b"},
    {"scene-network", 720, 6, "1e5aa2ae819c4ec1dba59b08aaf7ecdbea834ca5"},
    {"scene-gold", 1080, 0.5, "f687ccf0d6aaf2f8f912081c5876a2ceebdb0919"},
    {"scene-gold", 1080, 3, "a38b56ee46420d7730d2a4dc564f3095cbef75b3"},
    {"scene-gold", 1080, 5, "326da26a1675f4c03f9299f2b0eb6e1194d2cdb6"},
    {"scene-gold", 1080, 6, "db417e49d4ef9ba3e8099a7ec9905136f92c551b"},
    {"scene-gold", 720, 0.5, "8c520830943402d0f6b1e4837527f3ff6918cc7f"},
    {"scene-gold", 720, 3, "64a4026387162ced2ab0b791091fa78c5387525f"},
    {"scene-gold", 720, 5, "a849d861c3d62b6d16c25034072c56ccac274964"},
    {"scene-gold", 720, 6, "07288d85b241d1db621b2649510fa044ee3114ea"},
    {"scene-data", 1080, 0.5, "4287c320064b40146c9d1756d54a1791780ddf59"},
    {"scene-data", 1080, 3, "28fe302e206f21634f97ecc236850c1e457cbca5"},
    {"scene-data", 1080, 5, "6c9af26a4366ed685ce5d7c6d7387832fc7ee079"},
    {"scene-data", 1080, 6, "f5512224f5103fcd71045b42f03c0fdb57173460"},
    {"scene-data", 720, 0.5, "f8e7e61e9ff89d00b744ad2201ef2a4c6d6cb14c"},
    {"scene-data", 720, 3, "4f3911c67042787b01811137345e7e6b87959e7b"},
    {"scene-data", 720, 5, "a512ef1be513344898b8763dd730cd5d0a6199b4"},
    {"scene-data", 720, 6, "c0d3459c1d8fb315d8e34c01b03cbb203470d9f8"},
    {"scene-alert", 1080, 0.5, "7b857df3185b02273e0726d797544f10cf2023a5"},
    {"scene-alert", 1080, 3, "fe28bfd3ba770d64c91ac472147aa3de0eb337c4"},
    {"scene-alert", 1080, 5, "de6e1a87ec72873a5ec61cf7559add606ca6bb09"},
    {"scene-alert", 1080, 6, "99d3fc4e0a98d0d655ef619af8d8feac5a0e839c"},
    {"scene-alert", 720, 0.5, "45a553a330f70716a69fe45c473f31f5023cb6a9"},
    {"scene-alert", 720, 3, "05a05a8a710feff8e472d47af9dd20188ff35087"},
    {"scene-alert", 720, 5, "15036dbf8d88f27a9288202cf1aff30eeda37f22"},
    {"scene-alert", 720, 6, "06030a372e6b1d4e536bdd068532dfd96574c4e1"},
    {"scene-clean", 1080, 0.5, "99a3fdad3c0f189a12fd9b9976d52781f6b9a304"},
    {"scene-clean", 1080, 3, "43726affa65a99a07c2dd82980ff94b31bb5964b"},
    {"scene-clean", 1080, 5, "2b86e724a71c9fce8a243c6dc1682aef2cd1423e"},
    {"scene-clean", 1080, 6, "4f81479f1932774bd3ad06652f4772781ec8c993"},
    {"scene-clean", 720, 0.5, "5f5095e3792fb1ed7736aa3038a22fd62b7bd7c4"},
    {"scene-clean", 720, 3, "591d07c9fa64e4bd98ad0ff1ef6e01ef603a85e5"},
    {"scene-clean", 720, 5, "a760945be0175d26137bfe070d995cf4f848839b"},
    {"scene-clean", 720, 6, "366d339edc33c0412ef67019bf7a58a56617c04d"},
    {"kinetic-cubes", 1080, 0.5, "3a26ce431029ce1c1696ed1fac495e391a9b7d98"},
    {"kinetic-cubes", 1080, 3, "72d255b50593b6d4a32e0702ee6cba9ffe992a7b"},
    {"kinetic-cubes", 1080, 5, "2f6a4bd340610a0096cb2915ae0e812836640c2c"},
    {"kinetic-cubes", 1080, 6, "ea006fbd06b6f7a1861a98e9092e59659d87f71e"},
    {"kinetic-cubes", 720, 0.5, "96512d2e6650ac68e49b33d0816bfac83cbc3735"},
    {"kinetic-cubes", 720, 3, "40ded63d15a3cff2c93f2a8a40b1513c284a012f"},
    {"kinetic-cubes", 720, 5, "b165a5107b1015f10da97b2106c290fc321efe79"},
    {"kinetic-cubes", 720, 6, "acf729973b1943dd5aa2a4b67040defb583c25ab"},
    {"kinetic-pillars", 1080, 0.5, "d275d9eeefbd9db0c2774ae2146d8db98dd202d0"},
    {"kinetic-pillars", 1080, 3, "9bd329f93cd28c5c31467e1dc330374572eb3422"},
    {"kinetic-pillars", 1080, 5, "e52ad8fcd9de95cb294709af976f9ff907dde090"},
    {"kinetic-pillars", 1080, 6, "4c1110778306e0cf1c10d6e3c2b8a9aef30dd836"},
    {"kinetic-pillars", 720, 0.5, "9b3bc370e595b2c0e21ab8b3250ac848a185f4ca"},
    {"kinetic-pillars", 720, 3, "51d6759a4f5253b4bbd3f9cf55a7c12588006fd8"},
    {"kinetic-pillars", 720, 5, "ea1a926f2053acab7f4ccf5f7c83302153c6937a"},
    {"kinetic-pillars", 720, 6, "df58c7af19ad7287fe03f9ccda96218f3077c05f"},
    {"kinetic-cylinder", 1080, 0.5, "87c16b02768b48b0d0dd065a5f55f1cf110c33b2"},
    {"kinetic-cylinder", 1080, 3, "1445c6cff60c90c799d02c920e805e3c4b7d71f2"},
    {"kinetic-cylinder", 1080, 5, "4140a0bce12dfac901413c7c91fb4d24ce6ffa59"},
    {"kinetic-cylinder", 1080, 6, "19623150ecec4c1f729f4a77ddc3f837c308791e"},
    {"kinetic-cylinder", 720, 0.5, "cee52884f463ec792d26614a58ec0ce596086796"},
    {"kinetic-cylinder", 720, 3, "3c7e5317ae0a1f8d30a5e4336a86dfcec656a75d"},
    {"kinetic-cylinder", 720, 5, "b8578f5d838f742e1caf6f42fab0b89c1fd3435c"},
    {"kinetic-cylinder", 720, 6, "703ef6823398019c20c5eafa46a797e60c788dc7"},
    {"kinetic-orbit", 1080, 0.5, "9b242404f23043c9f5008e8c6939ffe98b941394"},
    {"kinetic-orbit", 1080, 3, "b3b0dcf9eca95da2e4f9cf6e65d2afa4f3ba7fa0"},
    {"kinetic-orbit", 1080, 5, "1f18af8b07551d0ee33562cefb0cd3c6e7dae98e"},
    {"kinetic-orbit", 1080, 6, "4f69e3b8d69b97de80b6240871243f85fe000c3c"},
    {"kinetic-orbit", 720, 0.5, "f2e75c582c150576ecbabb9801d3ed63f8479fa0"},
    {"kinetic-orbit", 720, 3, "c416b19375707ce5948d9dd7599f224ac2bd8b90"},
    {"kinetic-orbit", 720, 5, "afdbaf3c6581cb16f60fedeb29bd6c79b3e8903a"},
    {"kinetic-orbit", 720, 6, "65a8811982d2308f9620902ea098c6a0b751f7c0"},
    {"kinetic-drum", 1080, 0.5, "95c772dde952164bad6f5fdadf2b9888f0ef7d6b"},
    {"kinetic-drum", 1080, 3, "b0f60ab801e4b5057bae123706049d320b975703"},
    {"kinetic-drum", 1080, 5, "1306668d468bcc069fa12061c57e1d6116f347ae"},
    {"kinetic-drum", 1080, 6, "89a6d9258cd01222088f1fde5cb2a107a5142d5d"},
    {"kinetic-drum", 720, 0.5, "0d6b6b22dbc0b3de3e2ca7ee93ac2377708ef14a"},
    {"kinetic-drum", 720, 3, "719e47bf0c0da5d5dfce912fdaeffaea2ec85564"},
    {"kinetic-drum", 720, 5, "4b024f3b3344d17a564788f6a4acd6eb0b590f23"},
    {"kinetic-drum", 720, 6, "d44403d91849519eac90b5b142c1b525e6e0ee37"},
    {"kinetic-tunnel", 1080, 0.5, "39d252594263345360a23f897e7bfdcb3aa41371"},
    {"kinetic-tunnel", 1080, 3, "57712ceeeee71cacd2f044163bd2c69670378fc0"},
    {"kinetic-tunnel", 1080, 5, "34f63848e3d306df67ef86459f81d10d466b36d9"},
    {"kinetic-tunnel", 1080, 6, "a3f327ab67050e981d5d95c53638b43e0cb43ba4"},
    {"kinetic-tunnel", 720, 0.5, "6eb00453502daab2d2f3486b993ee6786ea74f0e"},
    {"kinetic-tunnel", 720, 3, "e8fc58206619b06a727bd3cefd7f43fba25a2eea"},
    {"kinetic-tunnel", 720, 5, "36fd56f160eb09d4440d461da4c8059c72317b4c"},
    {"kinetic-tunnel", 720, 6, "8465bf68ce8eccb4ef91205fc75fe7560f0bc7d6"},
    {"kinetic-corridor", 1080, 0.5, "0fcfc490840258e22b02c4d55f26e4a443548a16"},
    {"kinetic-corridor", 1080, 3, "d2e7c47e1f520ff4d8830585b480e6b8c7652acb"},
    {"kinetic-corridor", 1080, 5, "fd31a4c86410865367ebd8cad3c2cd4fc263e45f"},
    {"kinetic-corridor", 1080, 6, "4ce0fe0096fa37f871429d0beca13683a3c261b6"},
    {"kinetic-corridor", 720, 0.5, "d8cbd0dc6a3d4d2c9114dd23932c85a9c0fcd898"},
    {"kinetic-corridor", 720, 3, "62918eda82c05d110b3aba1820bf2cc7b063712d"},
    {"kinetic-corridor", 720, 5, "1d07796869a2e4bb7fa94052b9daf978a5d4f17f"},
    {"kinetic-corridor", 720, 6, "98db2bd633db4b30e310d9be77e5e4b5d955ebe4"},
    {"kinetic-sphere", 1080, 0.5, "551d41cd1c9dd6a474e4c84e85e3aac5d35aa5e3"},
    {"kinetic-sphere", 1080, 3, "e369ba80c989e5497261214f8bd8d91e6a846d9b"},
    {"kinetic-sphere", 1080, 5, "a15e9f2bd05b711a290c8d413f22bbbdc255a523"},
    {"kinetic-sphere", 1080, 6, "bd6082656325fb2f9d78f64a36a51ac137baf352"},
    {"kinetic-sphere", 720, 0.5, "b2035921c9e60b2da0b4f4acdecbb29e631e8624"},
    {"kinetic-sphere", 720, 3, "fe899bfb902c5a2799e5eb0f7038210da1bfcc3f"},
    {"kinetic-sphere", 720, 5, "bc28c17279306d4c636746a3164210729701f088"},
    {"kinetic-sphere", 720, 6, "f1aecd5a8ba2912d7c7a238c9ce340e7908eb62c"},
    {"kinetic-ribbon", 1080, 0.5, "0b960275ddd60f5ec9498e7a01b40fb7e23b23c0"},
    {"kinetic-ribbon", 1080, 3, "c10b332a129d0061fc1e25dab3e14d945a4f0266"},
    {"kinetic-ribbon", 1080, 5, "1d6b0096a78d68fe474049de76f2850cb5964434"},
    {"kinetic-ribbon", 1080, 6, "b81a6380f657d569589fd008d2f887c9858e3e81"},
    {"kinetic-ribbon", 720, 0.5, "ece672cd81922f4b2e7ba2c51438f522539795de"},
    {"kinetic-ribbon", 720, 3, "290d123246596efbe072c933839aa15de2a0713c"},
    {"kinetic-ribbon", 720, 5, "a369c67d315c0865af729a2ddbd0d5626f5c2637"},
    {"kinetic-ribbon", 720, 6, "efbffa4e6230c87c6ef517dfb61dbe87fe2e827c"},
    {"kinetic-wave", 1080, 0.5, "c2f7c66dd724b84d4cd57aa4ad4242f60e72fd5b"},
    {"kinetic-wave", 1080, 3, "b705fbc6fde1f3fbf7d0d461e6ac126157fd515f"},
    {"kinetic-wave", 1080, 5, "9da10792524ab10c9699152f10222e737f5182dc"},
    {"kinetic-wave", 1080, 6, "8370fa319c08da89412c4c0bce14038989e1ad8c"},
    {"kinetic-wave", 720, 0.5, "a29562a8bb48b94e5f24fa4b9369e705a4869c88"},
    {"kinetic-wave", 720, 3, "c5011b2031f1efd23fbf640dc662d3a11405c18b"},
    {"kinetic-wave", 720, 5, "b09ad2d2d7148caaa0510ec094a2a35a62db7b9a"},
    {"kinetic-wave", 720, 6, "f9db173cc5557e62716b2250d8be47f381cc04fa"},
    {"kinetic-tiles", 1080, 0.5, "f7f315ccc91ee7ae0808516e1974f7aaf8bfb6af"},
    {"kinetic-tiles", 1080, 3, "3b786d62dbaeef284df1036ee2d21cfe066da802"},
    {"kinetic-tiles", 1080, 5, "7d1dfb9f8e6cf09bc6568d2d27e8d44b5c705df9"},
    {"kinetic-tiles", 1080, 6, "c919164cd812a2f9cabdc7d1962db05b7a4804b5"},
    {"kinetic-tiles", 720, 0.5, "2ed1a6768f3640b506577bf5d3b1fbf2347435f7"},
    {"kinetic-tiles", 720, 3, "40b3568c2c0bb63f93343be7489a48bb9f6fb8b8"},
    {"kinetic-tiles", 720, 5, "cd95777d4a445c512fee6d3fbfd483bd9251eb5d"},
    {"kinetic-tiles", 720, 6, "981a64ba9905a75df68a17f62e3e7882b11f3372"},
    {"kinetic-stack", 1080, 0.5, "c56483ec97a8f3a663a85a895317c534820d537f"},
    {"kinetic-stack", 1080, 3, "d19e45d53bb738c3c3a7737404c1bae2dabcc447"},
    {"kinetic-stack", 1080, 5, "7c734af051576dc80776b09808f69aae566ce268"},
    {"kinetic-stack", 1080, 6, "e7c6bbf69eb1a119282ab20a8617e6ef8bb695a7"},
    {"kinetic-stack", 720, 0.5, "b92bad10c1352449bfd23d5ec7f19e669c6474ae"},
    {"kinetic-stack", 720, 3, "79e62ef3315afa2938cb13082d850830a5ee35bb"},
    {"kinetic-stack", 720, 5, "b9c6196e46f1828ece601c717b567dcce2e0f0ef"},
    {"kinetic-stack", 720, 6, "d1932b7f6da56f223dbfe53e33533a154ea7481c"},
    {"light", 1080, 0.5, "44e2d218647d77e2fbc18f33cd22302bb4e1872f"},
    {"light", 1080, 3, "632facecd31adc7347ed49adea60fd06f2600268"},
    {"light", 1080, 5, "b23c663a18c8e612fc1c05ec6a7f51fcd13153f0"},
    {"light", 1080, 6, "7677223ccfcacbb6e368404b2fc568be7af77082"},
    {"light", 720, 0.5, "0ede6984b27c37482fcc8f140ce387475b772a8d"},
    {"light", 720, 3, "17af324d78667fcde045e0721df60680e43c6156"},
    {"light", 720, 5, "b94e59e3dd131f86992e4e29ca09796946339e85"},
    {"light", 720, 6, "33054c1a2c9e284723ef940f4d3d778251d49a87"},
    {"logo", 1080, 0.5, "64ed563321ebf894070f388ebfdf8eab1496b721"},
    {"logo", 1080, 3, "59fcad663da097d1044f08c9a898855f0758ad69"},
    {"logo", 1080, 5, "e6d044638e519b668baebd55d04c3153c49bf7c4"},
    {"logo", 1080, 6, "84995f9a887290f5a72420adf348b46af9d428ef"},
    {"logo", 720, 0.5, "8286612721c732cafadd25b65cb226cb8f5e1759"},
    {"logo", 720, 3, "10780e1b271a5cbd97edb28b1f0581e6aa6deeb8"},
    {"logo", 720, 5, "657ec6368f6e957c6eb577dca3c8bd30312265b9"},
    {"logo", 720, 6, "bf485d84b8a1e969e5127772b2f2a1fb4955447c"},
    {"scene-network", 1080, 7.8, "e92f714a63f6d72462a6b08ee4a152eab6e066c2"},
    {"scene-network", 720, 7.8, "c09d19c3eaea88da3e9e75829238240484bb6c15"},
    {"scene-gold", 1080, 7.8, "4d9ef975268fa37bdaf24647647149bdd675a7ca"},
    {"scene-gold", 720, 7.8, "5f04e0f23088a733f300c9a60a22e86a33e490bd"},
    {"scene-data", 1080, 7.8, "0fc89cd264406e8e534e76c2bb5c0b927976eaa1"},
    {"scene-data", 720, 7.8, "f5fadc0d184cf50615a5a614fd6ab28bc960082f"},
    {"scene-alert", 1080, 7.8, "da428d939b6661e784ca4ea15caceda66a0aa7b9"},
    {"scene-alert", 720, 7.8, "d6ac51b68b93ddd391a949ef5bd87ab45e512c29"},
    {"scene-clean", 1080, 7.8, "68b255d4cad298573090a5122cb24dcced479d50"},
    {"scene-clean", 720, 7.8, "e473ace62c0cf5ae80733902223107c7609e5db2"},
    {"kinetic-cubes", 1080, 7.8, "87fe2b496e9c1919604f69ba85462bbcaac9359e"},
    {"kinetic-cubes", 720, 7.8, "2233806088bfc51201ac607cdfef95c20984ae53"},
    {"kinetic-pillars", 1080, 7.8, "3bccf8304c6932370af585558eee71cdbfcd36b1"},
    {"kinetic-pillars", 720, 7.8, "1a4478ba1419eb4f9178c5888c95e11685ce5707"},
    {"kinetic-cylinder", 1080, 7.8, "5ec204bf36cdc66bd64b8b267dc87008178c37fb"},
    {"kinetic-cylinder", 720, 7.8, "68b19535393b86f8080e5a41fa99a1cec9dc9fd0"},
    {"kinetic-orbit", 1080, 7.8, "42e08eb8bfdf084454a686c5568662ce50e32bb8"},
    {"kinetic-orbit", 720, 7.8, "00e65feb1cbdc6957fbe07afd25af946927ccf33"},
    {"kinetic-drum", 1080, 7.8, "22d6d856e4e9f3cad57bf170ece6315aa022f21f"},
    {"kinetic-drum", 720, 7.8, "40b8e95dae7f49f459d3d43387bbd1560ac55bff"},
    {"kinetic-tunnel", 1080, 7.8, "864f4094db046b4c9470d0e6c8470ea4389f32bd"},
    {"kinetic-tunnel", 720, 7.8, "327ac4dc9e912b62680b194dd24f50b9994759f5"},
    {"kinetic-corridor", 1080, 7.8, "6cb23611866861e879d932a45e0d762b30cfa14b"},
    {"kinetic-corridor", 720, 7.8, "8fe932a9b597410fc1cd0a75bf0ccd58c35f1690"},
    {"kinetic-sphere", 1080, 7.8, "1f29cf173582598db0167a620e2460e100c1cfc5"},
    {"kinetic-sphere", 720, 7.8, "7877c7f8fef3712a7d799f02a5bee4d50541b41a"},
    {"kinetic-ribbon", 1080, 7.8, "73ae4998c767fc5bbdbd1451561abcc63c1c1454"},
    {"kinetic-ribbon", 720, 7.8, "7869a4b94553a844c5e1e4ac4e941d0e18077241"},
    {"kinetic-wave", 1080, 7.8, "6999049622e0127038ecb83e48247b566c9b7f85"},
    {"kinetic-wave", 720, 7.8, "c83aaa895437f92877de2de97f2811e21550bbb9"},
    {"kinetic-tiles", 1080, 7.8, "faa2417d8ee5770d8a68004f00600b6a4fb118e9"},
    {"kinetic-tiles", 720, 7.8, "ab87b17da2c75313a220b7453432c252360e0735"},
    {"kinetic-stack", 1080, 7.8, "14d49496064eb8ab96b83eb4f0f403c42f8ae6b3"},
    {"kinetic-stack", 720, 7.8, "bc3eabf7cd452817215b6de5d43e4f614622a6f9"},
    {"light", 1080, 7.8, "e0ccdd62e77215d0922ca98f834a7a5f7f030756"},
    {"light", 720, 7.8, "f1ba7bbff10964bdc0ce3a672498876e242c4891"},
    {"logo", 1080, 7.8, "dad3e56ed8eb17419bada1b8b6806a5bc27700c5"},
    {"logo", 720, 7.8, "e69060bdf973277d4aaf13a0a64f830d880e082b"},
};
// clang-format on

// RGB32, RGB888 and a device pixel ratio of 2 under scene-network at 5 s.
const char *const kOther[] = {"0086174b59f048e3238bb49523123ebc5de6de09", "a6efd4e401df5f3b926f8ba99d7cede81c390c52",
                              "359e667e0e23a9709c02fad1dbcf4f1473ebe8fd"};

// Builds the same scene with or without a logo. The choice also decides the id, "light" or "logo",
// and that id is the key into kRecorded, so renaming it would orphan the recorded rows.
SceneDesign lightKinds(const QString &logo)
{
    // The line breaks inside the raw string fall between JSON tokens, where white space has no
    // meaning. Changing any number, word or element here changes the pixels and so the recorded
    // digests of both scenes.
    const QByteArray bytes = R"({"format":"jorv-scene","font":"DejaVu Sans","words":{"title":"JORV","sub":"ahead now"},
"camera":{"from":-2600,"to":200,"dur":5,"drift":40,"blur":1.4},"fade":{"in":0.3,"out":0.5},
"elements":[{"kind":"background"},{"kind":"grid","to":4},{"kind":"bokeh","count":60,"to":5.5},
{"kind":"flares","count":5},{"kind":"streaks","count":12},{"kind":"echoes","count":8,"to":5.5},
{"kind":"hud","count":40},{"kind":"title","size":150,"grid_at":2.5,"solid_at":4.5,"solid_full":5.5},
{"kind":"tagline","at":2},{"kind":"glitch","from":2.8,"to":3.3},{"kind":"scanlines"}]})";
    SceneDesign s;
    // The test macros report a failure by returning from a void function, which this helper is
    // not. qFatal stops the whole run instead of letting an unparsed scene be drawn and compared.
    if (!SceneDesign::parse(bytes, &s))
        qFatal("the light scene does not parse");
    // Set after parsing, since parse() writes into the same object.
    s.id = logo.isEmpty() ? QStringLiteral("light") : QStringLiteral("logo");
    s.logo = logo;
    return s;
}

// Paints one frame of a scene on a transparent picture and reduces it to a hex digest. One changed
// byte gives a different digest, so equality means identical pixels for practical purposes, but a
// mismatch does not tell where the pictures differ.
QByteArray digest(const SceneDesign &scene, int height, double t)
{
    // Integer arithmetic, exact for the heights in use: 1080 gives 1920, 720 gives 1280 and 360
    // gives 640. Multiplying before dividing matters, as 16 / 9 alone would be 1.
    QImage picture(QSize(height * 16 / 9, height), QImage::Format_ARGB32_Premultiplied);
    // The picture's memory starts undefined, and leftovers showing through transparent parts would
    // change the digest from run to run.
    picture.fill(Qt::transparent);
    SceneDesign::paint(picture, scene, t, scene.length);
    // Hashes the buffer in place without copying it. At four bytes a pixel the rows have no
    // padding, so the whole buffer is picture data; otherPictures() hashes row by row because it
    // also handles a three-byte format.
    return QCryptographicHash::hash(QByteArrayView(picture.constBits(), picture.sizeInBytes()),
                                    QCryptographicHash::Sha1)
        .toHex();
}

// A picture in which neighbouring pixels are unrelated, so that a blur that samples a wrong pixel
// or rounds differently is likely to show. A smooth or flat picture could hide such a slip.
QImage noise(const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // The seed comes from the size, so a given size gets the same noise on each run and a failure
    // can be repeated; 1920 x 1080 uses 1920 * 31 + 1080 = 60600.
    QRandomGenerator random(size.width() * 31 + size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // bounded() leaves out its upper limit, so alpha covers 0 to 255.
            const int a = random.bounded(256);
            // In a premultiplied format no colour channel may exceed alpha. Drawing each from 0 to
            // a keeps to that; with a = 0 the limit is 1 and the pixel is fully transparent black.
            picture.setPixel(x, y, qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a));
        }
    return picture;
}

} // namespace

// Compares painted scenes with recorded digests and the layer blur with Qt's own scaling. The
// scenes are built once in initTestCase() and then only read, by index, in the tests.
class TestScenePictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Presets first, then the light scene and the logo scene. Data rows carry an index into this
    // list, and index 0 is the scene that the digests in kOther were taken from, so the order
    // matters. The logo scene refers to a file in the temporary directory, which therefore has to
    // live as long as the scenes do.
    QList<SceneDesign> m_scenes;

private slots:
    // Qt Test runs this before the other tests and their data functions, so samePixels_data() can
    // already count the scenes.
    void initTestCase()
    {
        // The logo is drawn here instead of being loaded from a fixture, so its pixels are part of
        // what the "logo" digests record; changing its size, colour or ellipse invalidates them.
        QImage logo(240, 120, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        {
            // The block ends the painter before the image is saved. While a painter is active on
            // an image, the drawing is not finished.
            QPainter p(&logo);
            // Smooth edges give the logo partly transparent pixels, so the recorded scene also
            // covers blending along its outline.
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(30, 200, 120));
            p.drawEllipse(QRectF(10, 10, 220, 100));
        }
        const QString path = m_dir.filePath(QStringLiteral("logo.png"));
        // The suffix selects the PNG format, which is lossless and keeps the transparency, so the
        // scene loads the same pixels that were drawn. A failed save ends the run here, before a
        // missing logo could show up as wrong digests.
        QVERIFY(logo.save(path));
        m_scenes = SceneDesign::presets();
        // An empty path makes the scene without a logo. Both go after the presets so that index 0
        // stays a preset.
        m_scenes << lightKinds(QString()) << lightKinds(path);
    }

    // One row for each scene at two heights and five times, ten rows a scene. Tags read like
    // "scene-network 1080 0.5", so a single failing picture can be rerun by name.
    void samePixels_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("t");
        // The rows come from the live list of scenes and not from kRecorded. A new preset
        // therefore gets rows at once and fails until its digests are recorded.
        for (int i = 0; i < m_scenes.size(); ++i)
            for (int height : {1080, 720})
                for (double t : {0.5, 3.0, 5.0, 6.0, 7.8})
                    QTest::addRow("%s %d %.1f", qPrintable(m_scenes.at(i).id), height, t) << i << height << t;
    }
    // Paints the row's frame and looks up its recorded digest. There are two ways to fail: the
    // digest differs, or no record matches the row.
    void samePixels()
    {
        QFETCH(int, index);
        QFETCH(int, height);
        QFETCH(double, t);
        const SceneDesign &scene = m_scenes.at(index);
        // Computed before the search because the failure message below needs it too.
        const QByteArray got = digest(scene, height, t);
        for (const Recorded &r : kRecorded)
            if (scene.id == QLatin1String(r.scene) && r.height == height && r.t == t) {
                // The first matching record decides. The return after it keeps a passing row from
                // running on into the failure below the loop.
                QCOMPARE(got, QByteArray(r.digest));
                return;
            }
        // The message has the form of a kRecorded entry, for example {"logo", 720, 7.8, "..."}, so
        // the line can be copied into the table once the picture has been checked by eye.
        QFAIL(qPrintable(QStringLiteral("no recorded picture: {\"%1\", %2, %3, \"%4\"},")
                             .arg(scene.id)
                             .arg(height)
                             .arg(t)
                             .arg(QString::fromLatin1(got))));
    }

    // Pictures of other formats and scales the frame is drawn over.
    void otherPictures_data()
    {
        // The format travels as an int and is cast back in otherPictures().
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QByteArray>("expected");
        // The row order follows the order of kOther: RGB32, RGB888, then the pixel ratio of 2. A
        // swapped index would compare the digest of another format.
        QTest::newRow("rgb32") << int(QImage::Format_RGB32) << 1.0 << QByteArray(kOther[0]);
        QTest::newRow("rgb888") << int(QImage::Format_RGB888) << 1.0 << QByteArray(kOther[1]);
        QTest::newRow("ratio 2") << int(QImage::Format_ARGB32_Premultiplied) << 2.0 << QByteArray(kOther[2]);
    }
    // Paints the first scene over an opaque colour in formats other than the usual one, to check
    // that the renderer handles pixel layouts without alpha and a scaled device.
    void otherPictures()
    {
        QFETCH(int, format);
        QFETCH(double, ratio);
        QFETCH(QByteArray, expected);
        QImage picture(640, 360, QImage::Format(format));
        // Not transparent, unlike in digest(): two of the formats have no alpha, and a visible
        // colour underneath makes the digest depend on how the frame is combined with what is
        // already there.
        picture.fill(QColor(20, 40, 60));
        // Must be set before painting. With a ratio of 2 the 640 x 360 pixels stand for a logical
        // area of 320 x 180.
        picture.setDevicePixelRatio(ratio);
        // The length is given as 8 here, whereas digest() passes the scene's own; it is part of
        // what the recorded values depend on.
        SceneDesign::paint(picture, m_scenes.at(0), 5.0, 8);
        QByteArray bytes;
        // QImage aligns each row to four bytes, and padding has no defined content. Copying width
        // * depth / 8 bytes takes just the pixels: 640 * 24 / 8 = 1920 for RGB888 and 2560 for the
        // 32-bit formats.
        for (int y = 0; y < picture.height(); ++y)
            bytes.append(reinterpret_cast<const char *>(picture.constScanLine(y)),
                         picture.width() * picture.depth() / 8);
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(), expected);
    }

    // Frames asked for from Qt's own pool, more of them than it has threads,
    // finish with the same pictures.
    void fromQtPool()
    {
        const SceneDesign &scene = m_scenes.at(0);
        // The reference is painted on the test's own thread, before the pool is busy, so the
        // comparison is between a lone frame and crowded ones.
        const QByteArray expected = digest(scene, 360, 3.0);
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // Two threads for six frames keeps each worker occupied. If painting a frame queued work
        // on this same pool and waited for it, no thread would be free to do that work and
        // acquire() below would never return.
        pool->setMaxThreadCount(2);
        // Sized in full before the tasks start, so the elements do not move. Each task writes to
        // its own element, which is why the vector needs no lock.
        std::vector<QByteArray> got(6);
        QSemaphore done;
        for (size_t i = 0; i < got.size(); ++i)
            pool->start([&, i] {
                // The index is captured by value because the loop moves on while tasks are still
                // waiting; everything else is captured by reference and must outlive the tasks,
                // which the acquire() below ensures.
                got[i] = digest(scene, 360, 3.0);
                // Released after the result is stored, so a counted frame is a finished one.
                done.release();
            });
        // Waits for all six releases. Returning earlier would let tasks write into local variables
        // that no longer exist.
        done.acquire(int(got.size()));
        // The global pool is shared by the whole process, so its limit is put back before the
        // comparisons: a failing QCOMPARE returns at once and would otherwise leave it at 2.
        pool->setMaxThreadCount(threads);
        for (const QByteArray &one : got)
            QCOMPARE(one, expected);
    }

    // The layer blur is Qt's smooth scales down and up again, to the byte.
    void blurIsQtScaling_data()
    {
        QTest::addColumn<QSize>("size");
        // 1000 x 563 does not divide evenly, which exercises the rounding: a factor of 8 gives 125
        // x 70 and then 62 x 35. The 64 x 36 picture shrinks to a single pixel at factor 18, going
        // from 3 x 2 to 1 x 1.
        for (const QSize &size : {QSize(1920, 1080), QSize(1280, 720), QSize(1000, 563), QSize(64, 36)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }
    // Rebuilds the expected blur from QImage::scaled() and compares it with sceneLayerBlur().
    // QCOMPARE on images checks every pixel without tolerance, so a faster blur has to reproduce
    // Qt's rounding as well.
    void blurIsQtScaling()
    {
        QFETCH(QSize, size);
        const QImage picture = noise(size);
        for (int factor : {2, 4, 6, 8, 16, 18}) {
            // Division rounds down, and the lower bound of 1 keeps a side from reaching 0, for
            // which scaled() would return a null image.
            const QSize s1(std::max(size.width() / factor, 1), std::max(size.height() / factor, 1));
            // Half of the first reduced size, not of the original. Computing it from the original
            // could round to a different size.
            const QSize s2(std::max(s1.width() / 2, 1), std::max(s1.height() / 2, 1));
            const auto scaled = [](const QImage &p, const QSize &to) {
                // The aspect ratio is ignored so that the result has exactly the requested size.
                // Rounded sizes are often slightly out of proportion, and keeping the ratio would
                // give a picture a pixel or so smaller.
                return p.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            };
            // Read from the inside out: down to s1, down to s2, up to s1, up to the full size. The
            // intermediate stops are part of the result; going straight from s2 to the full size
            // would give other pixels.
            QCOMPARE(sceneLayerBlur(picture, factor), scaled(scaled(scaled(scaled(picture, s1), s2), s1), size));
        }
    }
};

// Supplies main() for this test program. The moc code is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestScenePictures)
#include "tst_scenepictures.moc"
